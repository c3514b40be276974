#pragma once
// On POSIX the games run inside a Wine prefix, so their per-user folders are the prefix's: those
// its user.reg names, else the prefix user's usual ones; without a prefix user the XDG folders are
// the nearest equivalent.
#include "platform/KnownFolders.h"
#include "platform/posix/PosixEnvironment.h"

namespace vesk::platform {

class TPosixKnownFolders final : public IKnownFolders {
 public:
  explicit TPosixKnownFolders(const TPosixEnvironment& environment);

  std::string Documents() const override { return fDocuments; }
  std::string LocalAppData() const override { return fLocalAppData; }

 private:
  std::string fDocuments;
  std::string fLocalAppData;
};

}  // namespace vesk::platform
