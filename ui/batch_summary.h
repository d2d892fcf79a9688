#pragma once

#include <cstddef>
#include <string>

#include "core/batch_events.h"

namespace tavorin {

// What one batch did, counted from its events.
struct BatchTally {
  std::size_t total = 0;  // entries the batch started with
  std::size_t done = 0;   // entries finished with so far
  std::size_t renamed = 0;
  std::size_t skipped = 0;  // numbers passed over for files outside the list
  std::size_t alreadyNamed = 0;
  std::size_t pulledForward = 0;
  std::size_t dropped = 0;  // vanished and let go of
  std::size_t failed = 0;
  bool ended = false;
  BatchEvent::End end = BatchEvent::End::Completed;

  void Count(const BatchEvent& event);
};

// 1234567 as "1,234,567".
std::string WithThousands(std::size_t number);

// "Renaming 1,234 of 20,000 ..."
std::string RenameProgressText(std::size_t done, std::size_t total);

// The one sentence the status line shows once a batch has ended: what it
// did, or where it was stopped. Empty for a batch that had nothing to do.
std::string BatchSummaryText(const BatchTally& tally);

}  // namespace tavorin
