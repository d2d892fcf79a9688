/*
 * Folds a batch's events into counters and turns those counters into the status line's texts.
 * MainForm feeds events one by one to Count, reads the running figures for the progress text while
 * the batch works, and asks for the summary once the batch has ended. Every figure shown passes
 * through WithThousands.
 */
#include "ui/batch_summary.h"

#include <vector>

namespace tavorin {

void BatchTally::Count(const BatchEvent& event) {
  using Kind = BatchEvent::Kind;
  switch (event.kind) {
    // Started and EntryFinished carry totals, so they are assigned. The other counters grow by one
    // per event.
    case Kind::Started: total = event.count; break;
    case Kind::NumberSkipped: ++skipped; break;
    case Kind::AlreadyNamed: ++alreadyNamed; break;
    case Kind::PulledForward: ++pulledForward; break;
    case Kind::Vanished:
      // A vanished entry that was not dropped changes no counter here.
      if (event.dropped) ++dropped;
      break;
    case Kind::Failed: ++failed; break;
    case Kind::Moved: ++renamed; break;
    case Kind::EntryFinished: done = event.count; break;
    case Kind::Ended:
      // DrainWork loops until this flag is set, and `end` later picks the summary's wording.
      ended = true;
      end = event.end;
      break;
  }
}

std::string WithThousands(std::size_t number) {
  std::string digits = std::to_string(number);
  std::string text;
  text.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three: in 1234567 that is
    // before the 2 (six left) and the 5 (three left). Without `i > 0`, 123456 would begin with a
    // comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string RenameProgressText(std::size_t done, std::size_t total) {
  return "Renaming " + WithThousands(done) + " of " + WithThousands(total) + " ...";
}

namespace {

std::string Counted(std::size_t n, const char* one, const char* many) {
  return WithThousands(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string BatchSummaryText(const BatchTally& tally) {
  if (tally.total == 0) return {};
  using End = BatchEvent::End;
  // Where the batch ended early, how far it got is what the user needs:
  // what it did on the way is in the list.
  if (tally.end == End::Stopped || tally.end == End::FolderUnreadable)
    return "Stopped after " + WithThousands(tally.done) + " of " + WithThousands(tally.total) +
           (tally.total == 1 ? " file" : " files");
  if (tally.end == End::Cancelled)
    return "Cancelled after " + WithThousands(tally.done) + " of " + WithThousands(tally.total) +
           (tally.total == 1 ? " file" : " files");
  std::vector<std::string> parts;
  // This part is there even at zero, so a completed batch never gives an empty text. One that
  // renamed 1200 files, skipped one number and failed twice reads "1,200 files renamed, 1 number
  // skipped, 2 failed".
  parts.push_back(tally.renamed == 0 ? std::string("No file renamed")
                                     : Counted(tally.renamed, "file renamed", "files renamed"));
  if (tally.skipped > 0)
    parts.push_back(Counted(tally.skipped, "number skipped", "numbers skipped"));
  if (tally.alreadyNamed > 0) parts.push_back(WithThousands(tally.alreadyNamed) + " already named");
  if (tally.pulledForward > 0)
    parts.push_back(WithThousands(tally.pulledForward) + " moved up in the list");
  if (tally.dropped > 0) parts.push_back(WithThousands(tally.dropped) + " not found");
  if (tally.failed > 0) parts.push_back(WithThousands(tally.failed) + " failed");
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += ", ";
    text += part;
  }
  return text;
}

}  // namespace tavorin
