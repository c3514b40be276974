/*
 * Fixes a game's output names and paths once, at construction, and works out its input folders
 * anew on each call, so a change to InputDataPath or DataFolderPath shows in the next GetDataPath.
 * The output paths are relative and follow the working folder. ReInit reruns the base class's
 * derivation and turns a path error into state on the profile instead of letting it escape.
 */
#include "games/VeskGame.h"

#include <algorithm>

#include "platform/Paths.h"

namespace vesk::games {
namespace {

using platform::kPathSeparator;

constexpr std::string_view kOutputFolder = "VeskOutput";

std::string OutputFile(const std::string& gameName, const std::string& fileName) {
  return std::string(kOutputFolder) + kPathSeparator + gameName + kPathSeparator + fileName;
}

// True for empty text too. The cast matters where char is signed: UTF-8 bytes from 0x80 up would
// be negative there and pass for blanks.
bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

std::string WithTrailingSeparator(std::string path, bool separator) {
  // A typed or saved path may end in either separator the system takes ('/' on Windows too).
  const bool has = !path.empty() && platform::IsPathSeparator(path.back());
  if (separator && !has) path += kPathSeparator;
  if (!separator && has) path.pop_back();
  return path;
}

}  // namespace

TVeskGame::TVeskGame(std::string shortName, std::string name, TBSArchiveType bsaType, bool ba2,
                     bool autoInit, TGameEnvironment environment)
    : TBethesdaGame(std::move(shortName), std::move(name), autoInit, environment),
      BSAType(bsaType),
      isBA2(ba2) {
  // The parameter name has been moved from by now, so the base class's Name is used.
  OutputDataPath = platform::JoinPath(kOutputFolder, Name);
  if (isBA2) {
    BSAMainName = "VeskFile - Main.ba2";
    BSATextureName = "VeskFile - Textures.ba2";
    BSATexturePath = OutputFile(Name, BSATextureName);
  } else {
    BSAMainName = "VeskFile.bsa";
  }
  BSAMainPath = OutputFile(Name, BSAMainName);
}

std::string TVeskGame::GetDataPath(bool Backslash) const {
  return WithTrailingSeparator(IsBlank(InputDataPath) ? DataFolderPath : InputDataPath, Backslash);
}

std::string TVeskGame::GetRootPath(bool Backslash) const {
  return WithTrailingSeparator(RootFolderPath, Backslash);
}

void TVeskGame::ReInit() {
  DetectionError.clear();
  try {
    DeriveFromRoot();
  } catch (const platform::EPathError& e) {
    isValidPath = false;
    DetectionError = e.what();
  }
}

}  // namespace vesk::games
