// vesk-archive verify <archive>...: decodes every stored file of each archive, names each damaged
// file with what is wrong, sums up each archive, and fails when anything is damaged.
#include <algorithm>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "archive/VerifyArchive.h"
#include "cli/Commands.h"
#include "cli/FileError.h"
#include "cli/JsonOutput.h"
#include "cli/ProgressBar.h"
#include "cli/ThreadsOption.h"

namespace vesk::cli {
namespace {

struct TVerifyOptions {
  std::vector<std::string> Archives;
  unsigned Threads = 1;
  bool Json = false;
};

struct TFileResult {
  std::string Name;
  std::string Problem;  // empty when whole
};

// What checking one archive gave, used for both the text summary and the JSON document. When Error
// is set, the counts stay 0 and Results stays empty.
struct TArchiveResult {
  std::string Archive;
  std::string Error;  // why the archive could not be read at all
  std::size_t Files = 0;
  std::size_t Damaged = 0;
  std::vector<TFileResult> Results;  // every file, for JSON only: text keeps memory flat

  // An unreadable archive has Damaged == 0, so the error must be tested as well.
  bool Whole() const { return Error.empty() && Damaged == 0; }
};

// Loads the archive, then has VerifyFiles report each file's name and problem to a callback that
// counts, prints or collects it. With more than one thread the callback can run concurrently.
TArchiveResult Verify(const std::string& path, const TVerifyOptions& options) {
  TArchiveResult result{path, {}, 0, 0, {}};
  TBSArchive archive;
  try {
    archive.LoadFromFile(path);
  } catch (const std::exception& e) {
    // A load failure becomes part of the result instead of leaving the function, so VerifyAll goes
    // on to the remaining archives.
    result.Error = e.what();
    return result;
  }
  result.Files = archive.FileCount();
  TProgressBar progress("Verified", result.Files);
  std::mutex mutex;
  IterateOnThreads(archive, options.Threads, [&] {
    VerifyFiles(archive, [&](const std::string& name, const std::string& problem) {
      progress.Step();
      // Whole files in text mode need nothing recorded, so they return before taking the lock and
      // do not hold up other threads.
      if (problem.empty() && !options.Json) return;
      // Guards Damaged and Results, which all the workers share; the progress bar has a lock of
      // its own.
      const std::lock_guard guard(mutex);
      if (!problem.empty()) ++result.Damaged;
      if (options.Json)
        result.Results.push_back({name, problem});
      else
        progress.PrintLine(path + ": " + name + ": " + problem);
    });
  });
  progress.Finish();
  // Parallel work finishes in no set order; a document is easier to compare in name order.
  std::sort(result.Results.begin(), result.Results.end(),
            [](const TFileResult& a, const TFileResult& b) { return a.Name < b.Name; });
  return result;
}

void PrintSummary(const TArchiveResult& result) {
  if (!result.Error.empty())
    std::cout << NameTheFile(result.Archive, result.Error) << '\n';
  else
    std::cout << result.Archive << ": " << result.Files
              << (result.Files == 1 ? " file, " : " files, ") << result.Damaged << " damaged\n";
  // Pushes the summary out before the next archive's bar starts on stderr, which is a separate
  // stream.
  std::cout << std::flush;
}

// The "problem" key appears only for damaged files, while "error" is always present and null when
// the archive could be read.
nlohmann::json ToJson(const TArchiveResult& result) {
  nlohmann::json files = nlohmann::json::array();
  for (const TFileResult& file : result.Results) {
    nlohmann::json entry = {{"name", file.Name}, {"ok", file.Problem.empty()}};
    if (!file.Problem.empty()) entry["problem"] = file.Problem;
    files.push_back(std::move(entry));
  }
  return {{"archive", result.Archive},
          {"error", result.Error.empty() ? nlohmann::json(nullptr) : nlohmann::json(result.Error)},
          {"files", result.Files},
          {"damaged", result.Damaged},
          {"results", std::move(files)}};
}

// Checks the archives one after another; threads are used only within each. The failure is thrown
// after everything has been reported, so a JSON document is complete even when the command fails.
void VerifyAll(const TVerifyOptions& options) {
  std::size_t damagedArchives = 0;
  nlohmann::json archives = nlohmann::json::array();
  for (const std::string& path : options.Archives) {
    const TArchiveResult result = Verify(path, options);
    if (!result.Whole()) ++damagedArchives;
    if (options.Json)
      archives.push_back(ToJson(result));
    else
      PrintSummary(result);
  }
  if (options.Json)
    PrintJson({{"archives", std::move(archives)}, {"damagedArchives", damagedArchives}});
  // The wording follows the number of archives given, not the number damaged: 1 of 1 gives "1 of 1
  // archive is damaged", 1 of 3 gives "1 of 3 archives are damaged".
  if (damagedArchives > 0)
    throw std::runtime_error(
        std::to_string(damagedArchives) + " of " + std::to_string(options.Archives.size()) +
        (options.Archives.size() == 1 ? " archive is" : " archives are") + " damaged");
}

}  // namespace

void AddVerifyCommand(CLI::App& app) {
  // The parser writes into these options and runs the callback after this function has returned,
  // so they live on the heap and the callback's copy of the pointer keeps them alive.
  auto options = std::make_shared<TVerifyOptions>();
  CLI::App* verify = app.add_subcommand(
      "verify", "Decode every stored file of archives and report the damaged ones");
  verify->add_option("archives", options->Archives, "Archives to check")
      ->required()
      ->type_name("ARCHIVE");
  AddThreadsOption(*verify, options->Threads);
  AddJsonFlag(*verify, options->Json);
  verify->callback([options] { VerifyAll(*options); });
}

}  // namespace vesk::cli
