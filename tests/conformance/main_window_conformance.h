#pragma once

// What every main window does alike, whatever its toolkit: each test file
// of a window instantiates this suite with its driver.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "tests/conformance/window_driver.h"
#include "tests/fakes/memory_hive.h"
#include "tests/fakes/scripted_prompter.h"
#include "ui/commands.h"

namespace tavorin::testing {

// A fresh window in a fresh folder, its settings in memory, its boxes
// answered by a script and the end of the program counted.
template <typename Driver>
class MainWindowConformance : public ::testing::Test {
  static_assert(WindowDriver<Driver>);

 protected:
  void SetUp() override {
    standIns.prompter = &prompter;
    standIns.quit = [this] { ++quits; };
    driver.Open(driver.Disk(), hive, standIns);
  }
  void TearDown() override { driver.Destroy(); }

  MemoryHive hive;
  ScriptedPrompter prompter;
  ModalStandIns standIns;
  int quits = 0;
  // Declared last, so it is destroyed first, while the hive, the prompter and the counter its
  // window was given still exist.
  Driver driver;
};

TYPED_TEST_SUITE_P(MainWindowConformance);

TYPED_TEST_P(MainWindowConformance, ShrinkingStopsBeforeAnythingOverlapsOrLeavesTheWindow) {
  auto& window = this->driver;
  std::vector<std::string> paths;
  paths.reserve(50);
  for (int i = 0; i < 50; ++i)
    paths.push_back(window.Folder().Path("IMG_" + std::to_string(i) + ".JPG"));
  window.DropPaths(paths);
  // Far smaller than the parts need: nameBox alone must keep 100 pixels, so the window has to stop
  // shrinking by itself.
  window.ResizeTo(40, 40);

  const WindowParts parts = window.Parts();
  for (const ToolButtonRow& button : ToolbarButtons()) {
    if (button.image < 0) continue;
    // Fatal on purpose: at() below would throw for a command that has no rectangle.
    ASSERT_EQ(parts.toolButtons.count(button.command), 1u) << button.caption;
    EXPECT_LE(parts.toolButtons.at(button.command).right, parts.client.right)
        << button.caption << " is cut off";
  }
  EXPECT_LE(parts.nameLabel.right, parts.nameBox.left) << "the caption runs into nameBox";
  EXPECT_GE(parts.nameBox.Width(), 100) << "room to see what one types";
  EXPECT_LE(parts.nameBox.right, parts.client.right);
  EXPECT_LE(parts.fileList.right, parts.client.right);
  EXPECT_GE(parts.visibleLines, 3);
}

TYPED_TEST_P(MainWindowConformance, CloseBoxSavesOnceAndEndsTheProgram) {
  auto& window = this->driver;
  window.PressCloseBox();
  EXPECT_TRUE(window.Closed());
  EXPECT_EQ(this->quits, 1);
  // ElementsAre fixes both order and number, so a second save would fail here by its extra writes.
  EXPECT_THAT(this->hive.writes,
              ::testing::ElementsAre("LastDir", "SortByName", "CodeNumber", "Lowercase",
                                     "LetterNumbering", "Confirmation", "SortKey"));
  EXPECT_EQ(this->hive.Get(kSettingsSection, "LastDir"), window.Folder().Root());
  EXPECT_EQ(this->hive.Get(kSettingsSection, "Confirmation"), "1");
}

REGISTER_TYPED_TEST_SUITE_P(MainWindowConformance,
                            ShrinkingStopsBeforeAnythingOverlapsOrLeavesTheWindow,
                            CloseBoxSavesOnceAndEndsTheProgram);

}  // namespace tavorin::testing
