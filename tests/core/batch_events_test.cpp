// What the batch reports, event by event, over a small fake folder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/batch_events.h"
#include "core/file_list.h"
#include "core/rename_batch.h"
#include "tests/fakes/sandbox.h"
#include "tests/fakes/scripted_prompter.h"

namespace tavorin::testing {
namespace {

using Lines = std::vector<std::string>;

// Turns an event into one line of text, so that a whole run can be compared with a list of strings
// and a failure shows the two side by side. Only the fields that matter for the kind are printed.
std::string Describe(const BatchEvent& e) {
  using Kind = BatchEvent::Kind;
  const std::string path(e.path);
  const std::string newPath(e.newPath);
  const std::string number(e.number);
  const std::string at = std::to_string(e.index);
  switch (e.kind) {
    case Kind::Started: return "started " + std::to_string(e.count);
    case Kind::NumberSkipped: return "skipped #" + number + " at " + at + ", owner " + path;
    case Kind::AlreadyNamed: return "already named " + at + " " + path + " #" + number;
    case Kind::PulledForward:
      return "pulled forward " + std::to_string(e.from) + "->" + at + " " + path + " #" + number;
    case Kind::Vanished: return "vanished " + at + " " + path + (e.dropped ? " dropped" : " kept");
    case Kind::Failed: {
      // Indexed by the numeric value of the failure, so these texts must stand in the order in
      // which the enumerators are declared; a value added there needs a text here, or the index
      // runs past the end.
      const char* why[] = {"number not in name", "refused", "left under both names"};
      return "failed " + at + " " + path + " -> " + newPath + " #" + number + " " +
             why[static_cast<int>(e.failure)];
    }
    case Kind::Moved: return "moved " + at + " " + path + " -> " + newPath + " #" + number;
    case Kind::EntryFinished: return "finished " + at + " (" + std::to_string(e.count) + ")";
    case Kind::Ended: {
      // Indexed by the enumerator's value as well, and bound to its order in the same way.
      const char* how[] = {"completed", "cancelled", "stopped"};
      return std::string("ended ") + how[static_cast<int>(e.end)];
    }
  }
  // Reached only by a value that has no case above. Without a default case, compilers that check
  // switches can point out a kind added later.
  return "?";
}

// Keeps each event as a line and can ask the batch to stop. OnEvent only sets the flag; the batch
// learns of it when it next calls StopRequested, so the expected lines also show where it asks.
class Recorder : public BatchObserver {
 public:
  void OnEvent(const BatchEvent& event) override {
    lines.push_back(Describe(event));
    // The count is 1 after the first finished entry, so a stopAfter of 0 matches none and the
    // batch runs to its end.
    if (event.kind == BatchEvent::Kind::EntryFinished && event.count == stopAfter) stop = true;
  }
  bool StopRequested() override { return stop; }

  Lines lines;
  std::size_t stopAfter = 0;  // entries; 0: never
  bool stop = false;
};

TEST(BatchEvents, SayWhatTheBatchDidInOrder) {
  struct Row {
    const char* name;
    Lines disk;  // under /pics; a name ending in "/" is a folder
    Lines chosen;
    std::vector<Button> answers;
    std::size_t stopAfter;
    // The index is an entry's present position, while the count in "finished" goes on after a
    // drop. With gone.jpg dropped from position 1, c.jpg moves up from 2 to 1, and its lines read
    // "moved 1" and "finished 1 (3)".
    Lines events;
    // The last two fields have defaults, so only the row with the odd number sets them.
    std::int32_t start = 1;
    bool letters = false;
  } rows[] = {
      {"plain moves",
       {"a.jpg", "b.JPG"},
       {"a.jpg", "b.JPG"},
       {},
       0,
       {"started 2", "moved 0 /pics/a.jpg -> /pics/pic1.jpg #1", "finished 0 (1)",
        "moved 1 /pics/b.JPG -> /pics/pic2.JPG #2", "finished 1 (2)", "ended completed"}},
      {"number taken outside the list",
       {"a.jpg", "b.jpg", "pic2.txt"},
       {"a.jpg", "b.jpg"},
       {},
       0,
       {"started 2", "moved 0 /pics/a.jpg -> /pics/pic1.jpg #1", "finished 0 (1)",
        "skipped #2 at 1, owner /pics/pic2.txt", "moved 1 /pics/b.jpg -> /pics/pic3.jpg #3",
        "finished 1 (2)", "ended completed"}},
      {"already named",
       {"pic1.jpg", "a.jpg"},
       {"pic1.jpg", "a.jpg"},
       {},
       0,
       {"started 2", "already named 0 /pics/pic1.jpg #1", "finished 0 (1)",
        "moved 1 /pics/a.jpg -> /pics/pic2.jpg #2", "finished 1 (2)", "ended completed"}},
      {"later owner pulled forward",
       {"x.jpg", "y.jpg", "pic1.jpg"},
       {"x.jpg", "y.jpg", "pic1.jpg"},
       {},
       0,
       {"started 3", "pulled forward 2->0 /pics/pic1.jpg #1", "finished 0 (1)",
        "moved 1 /pics/x.jpg -> /pics/pic2.jpg #2", "finished 1 (2)",
        "moved 2 /pics/y.jpg -> /pics/pic3.jpg #3", "finished 2 (3)", "ended completed"}},
      {"vanished and dropped",
       {"a.jpg", "c.jpg"},
       {"a.jpg", "gone.jpg", "c.jpg"},
       {Button::OK},
       0,
       {"started 3", "moved 0 /pics/a.jpg -> /pics/pic1.jpg #1", "finished 0 (1)",
        "vanished 1 /pics/gone.jpg dropped", "finished 1 (2)",
        "moved 1 /pics/c.jpg -> /pics/pic2.jpg #2", "finished 1 (3)", "ended completed"}},
      {"vanished and cancelled",
       {"a.jpg", "c.jpg"},
       {"a.jpg", "gone.jpg", "c.jpg"},
       {Button::Cancel},
       0,
       {"started 3", "moved 0 /pics/a.jpg -> /pics/pic1.jpg #1", "finished 0 (1)",
        "vanished 1 /pics/gone.jpg kept", "ended cancelled"}},
      {"move refused by a folder in the way",
       {"a.jpg", "b.jpg", "pic2.jpg/"},
       {"a.jpg", "b.jpg"},
       {},
       0,
       {"started 2", "moved 0 /pics/a.jpg -> /pics/pic1.jpg #1", "finished 0 (1)",
        "failed 1 /pics/b.jpg -> /pics/pic2.jpg #2 refused", "finished 1 (2)", "ended completed"}},
      {"number that cannot stand in a name",
       {"a.jpg", "b.jpg"},
       {"a.jpg", "b.jpg"},
       {},
       0,
       {"started 2", "failed 0 /pics/a.jpg -> /pics/pic../.jpg #../ number not in name",
        "finished 0 (1)", "moved 1 /pics/b.jpg -> /pics/pic..0.jpg #..0", "finished 1 (2)",
        "ended completed"},
       -13356,
       true},
      {"stopped between files",
       {"a.jpg", "b.jpg", "c.jpg"},
       {"a.jpg", "b.jpg", "c.jpg"},
       {},
       1,
       {"started 3", "moved 0 /pics/a.jpg -> /pics/pic1.jpg #1", "finished 0 (1)",
        "ended stopped"}},
      {"empty list", {}, {}, {}, 0, {"started 0", "ended completed"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The same batch twice, with and without listening: the events must
    // not change what it does.
    struct Run {
      // Each run has its own folder, list and answers, so neither sees the other's renames. Both
      // folders give the same paths under /pics, which lets the lists be compared directly
      // afterwards.
      FakeSandbox box;
      FileList list;
      ScriptedPrompter prompter;
    } heard, unheard;
    RenameOptions options;
    // One digit at least, hence pic1 and pic2 without leading zeros in the expected lines.
    options.width = 1;
    options.letters = row.letters;
    options.separator = '/';
    for (Run* run : {&heard, &unheard}) {
      for (const std::string& name : row.disk) {
        if (name.back() == '/') {
          // The slash only marks a folder in the table and is cut off before the folder is made.
          run->box.MakeDirectory(name.substr(0, name.size() - 1));
        } else {
          run->box.MakeFile(name, name);
        }
      }
      std::vector<std::string> paths;
      for (const std::string& name : row.chosen) paths.push_back(run->box.Path(name));
      run->list.Assign(paths);
      // The answers are queued before the batch starts, in the order in which its boxes will use
      // them.
      for (Button answer : row.answers) run->prompter.Push(answer);
    }
    Recorder recorder;
    recorder.stopAfter = row.stopAfter;
    RenameAll(heard.list, heard.box.Fs(), heard.prompter, "pic", row.start, options, &recorder);
    EXPECT_EQ(recorder.lines, row.events);

    // Without an observer nothing can stop the second run, so a row that stops early has no equal
    // to compare with.
    if (row.stopAfter == 0) {
      RenameAll(unheard.list, unheard.box.Fs(), unheard.prompter, "pic", row.start, options);
      EXPECT_EQ(heard.list.Entries(), unheard.list.Entries());
      EXPECT_EQ(heard.box.Files(""), unheard.box.Files(""));
      // The loop below indexes both lists by the length of the first, so unequal lengths must end
      // the test here.
      ASSERT_EQ(heard.prompter.Shown().size(), unheard.prompter.Shown().size());
      for (std::size_t i = 0; i < heard.prompter.Shown().size(); ++i)
        EXPECT_EQ(heard.prompter.Shown()[i].text, unheard.prompter.Shown()[i].text);
    }
  }
}

// A folder full of numbers taken by other files is one entry tried with
// many numbers: a stop request is heard there too, before the next number.
TEST(BatchEvents, AStopIsHeardBetweenNumbersOfOneEntry) {
  FakeSandbox box;
  box.MakeFile("a.jpg", "a");
  for (const char* taken : {"pic1.txt", "pic2.txt", "pic3.txt"}) box.MakeFile(taken, taken);
  FileList list;
  list.Assign({box.Path("a.jpg")});
  ScriptedPrompter prompter;
  RenameOptions options;
  options.width = 1;
  options.separator = '/';
  // Recorder's own stopAfter stays 0 here, so the stop can come only from the count of skips.
  class StopAtSecondSkip : public Recorder {
   public:
    void OnEvent(const BatchEvent& event) override {
      // The line is recorded first, so the skip that triggers the stop still appears among the
      // lines.
      Recorder::OnEvent(event);
      // The kind is tested first, so other events do not raise the count.
      if (event.kind == BatchEvent::Kind::NumberSkipped && ++skips == 2) stop = true;
    }
    int skips = 0;
  } recorder;
  RenameAll(list, box.Fs(), prompter, "pic", 1, options, &recorder);
  // pic3.txt is taken too, so a batch that went on to the next number would report a third skip.
  // There is no "finished" line, because the entry was left before it got a name.
  EXPECT_EQ(recorder.lines, (Lines{"started 1", "skipped #1 at 0, owner /pics/pic1.txt",
                                   "skipped #2 at 0, owner /pics/pic2.txt", "ended stopped"}));
  EXPECT_EQ(box.Files(""), (Lines{"a.jpg", "pic1.txt", "pic2.txt", "pic3.txt"}));
  // The entry keeps its old path, in step with the folder, where a.jpg was not renamed.
  EXPECT_EQ(list.Entries(), Lines{box.Path("a.jpg")});
}

}  // namespace
}  // namespace tavorin::testing
