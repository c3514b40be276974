/*
 * Extracts or verifies the files of an archive on a detached background thread, with log lines and
 * progress sent to the window. The two Start functions build a worker and hand its ownership to
 * StartDetached. TArchiveWorker::Execute then runs the derived class's Work and resets the busy
 * state afterwards. Callbacks for single files go through the base class, whose mutex orders their
 * reports and the shared count, and both kinds of work poll the job's cancel flag.
 */
#include "pipeline/ArchiveWork.h"

#include <mutex>

#include "archive/VerifyArchive.h"
#include "pipeline/VeskThread.h"
#include "platform/Paths.h"

namespace vesk::pipeline {
namespace {

// Files are worked on in parallel; their reports reach the log one at a time.
class TArchiveWorker : public TVeskThread {
 public:
  TArchiveWorker(const TWorkerContext& context, TArchiveJob job, std::size_t total,
                 const char* prefix)
      : TVeskThread(context), fJob(std::move(job)), fTotal(total) {
    Prefix = prefix;
  }

 protected:
  void Execute() final {
    // A failure in Work ends as a log line, so the busy flag below is cleared after success,
    // cancellation and error alike; otherwise the window would stay busy.
    try {
      Work();
    } catch (const std::exception& e) {
      AddMessage(ErrorText(e), true, false);
    }
    State().isWorkingOnArchive = false;
    UpdateBusy(true);
  }
  virtual void Work() = 0;

  // A job without a Cancel flag cannot be cancelled.
  bool Cancelled() const { return fJob.Cancel && fJob.Cancel->load(); }
  void Report(const std::string& line) {
    const std::lock_guard guard(fMutex);
    AddMessage(line, false, false);
  }
  void FileDone() {
    // Counting and reporting happen under one lock, so progress never runs backwards when two
    // files finish together: 7 is reported before 8.
    const std::lock_guard guard(fMutex);
    UpdateProgress(++fDone, fTotal);
  }
  std::size_t Done() const { return fDone; }

  TArchiveJob fJob;
  const std::size_t fTotal;

 private:
  std::mutex fMutex;
  std::size_t fDone = 0;
};

class TExtractThread final : public TArchiveWorker, private IExtractReport {
 public:
  // The base class is initialized before the members, so items.size() is read before items is
  // moved into fItems.
  TExtractThread(const TWorkerContext& context, TArchiveJob job, std::vector<TExtractItem> items,
                 std::filesystem::path folder)
      : TArchiveWorker(context, std::move(job), items.size(), "Background Extractor: "),
        fItems(std::move(items)),
        fFolder(std::move(folder)) {}

 private:
  void Work() override {
    const std::string folder = platform::FromFsPath(fFolder);
    AddMessage("Extracting " + std::to_string(fTotal) + " files to " + folder + "...", true,
               false);
    // The worker is its own report: the extraction calls Failed and Extracted for files and asks
    // Stopped whether to go on.
    const bool whole = ExtractToFolder(*fJob.Archive, fFolder, fItems, *this);
    const std::string counts =
        std::to_string(Done()) + " of " + std::to_string(fTotal) + " files";
    // Cancellation is tested first, so a cancelled run with failures ends with the cancel line;
    // the failures already have lines of their own. Otherwise, 2 failures in 10 files end with
    // "Error: 2 of 10 files were not extracted."
    if (!whole)
      AddMessage("Extraction cancelled: " + counts +
                     " extracted; the files not yet started were left alone.",
                 true, false);
    else if (fFailed > 0)
      AddMessage("Error: " + std::to_string(fFailed.load()) + " of " + std::to_string(fTotal) +
                     " files were not extracted.",
                 true, false);
    else
      AddMessage("Extracted " + counts + " to " + folder + ".", true, false);
  }

  // Does not advance the progress count, which moves only through Extracted.
  void Failed(const std::string& message) override {
    ++fFailed;
    Report("Error: " + message);
  }
  void Extracted(const std::string&) override { FileDone(); }
  bool Stopped() const override { return Cancelled(); }

  std::vector<TExtractItem> fItems;
  std::filesystem::path fFolder;
  // Atomic because Failed raises it before Report takes the mutex.
  std::atomic<std::size_t> fFailed{0};
};

// Thrown from the verifier's callback: the only way to end its loop early.
struct TVerifyCancelled {};

class TVerifyThread final : public TArchiveWorker {
 public:
  // The job is copied to the base, not moved, because job.Archive is read in the same argument
  // list and the order of evaluation is not fixed.
  TVerifyThread(const TWorkerContext& context, TArchiveJob job,
                std::function<void(TVerifyResults)> onDone)
      : TArchiveWorker(context, job, job.Archive->FileCount(), "Background Verifier: "),
        fOnDone(std::move(onDone)) {}

 private:
  void Work() override {
    AddMessage("Verifying " + std::to_string(fTotal) + " files...", true, false);
    TVerifyResults damaged;
    // Guards only the damaged list; it is released before FileDone takes the base class's mutex.
    std::mutex mutex;
    // TVerifyCancelled is no std::exception, so the handler in Execute would not catch it; it has
    // to be caught here.
    try {
      VerifyFiles(*fJob.Archive, [&](const std::string& name, const std::string& problem) {
        // Checked before the file is recorded or counted, so a file that meets the cancel flag is
        // missing from the "after N of M" line.
        if (Cancelled()) throw TVerifyCancelled{};
        if (!problem.empty()) {
          const std::lock_guard guard(mutex);
          damaged.emplace(name, problem);
        }
        FileDone();
      });
    } catch (const TVerifyCancelled&) {
      AddMessage("Verify cancelled after " + std::to_string(Done()) + " of " +
                     std::to_string(fTotal) + " files.",
                 true, false);
      // Leaves before the hand-over, so fOnDone never receives the results of a cancelled run.
      return;
    }
    // Taken now because the next statement moves the results away, while the closing message still
    // needs their number.
    const std::size_t count = damaged.size();
    HandOver([&] { fOnDone(std::move(damaged)); });
    if (count > 0)
      AddMessage("Error: " + std::to_string(count) + " of " + std::to_string(fTotal) +
                     " files are damaged.",
                 true, false);
    else
      AddMessage("Verified " + std::to_string(fTotal) + " files: none is damaged.", true, false);
  }

  std::function<void(TVerifyResults)> fOnDone;
};

}  // namespace

void StartExtractThread(IVeskWindowPort& port, TVeskWindowState& state, TArchiveJob job,
                        std::vector<TExtractItem> items, std::filesystem::path folder,
                        const IVeskClock& clock) {
  TVeskThread::StartDetached(std::make_unique<TExtractThread>(
      TWorkerContext{port, state, clock}, std::move(job), std::move(items), std::move(folder)));
}

void StartVerifyThread(IVeskWindowPort& port, TVeskWindowState& state, TArchiveJob job,
                       std::function<void(TVerifyResults)> onDone, const IVeskClock& clock) {
  TVeskThread::StartDetached(std::make_unique<TVerifyThread>(TWorkerContext{port, state, clock},
                                                             std::move(job), std::move(onDone)));
}

}  // namespace vesk::pipeline
