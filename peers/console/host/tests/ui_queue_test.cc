/*
 * Tests of the UI loop: tasks posted from another thread run in order on the thread that called
 * Run, a nested PumpUntil runs tasks queued after it until its condition holds, PumpPending runs
 * only what was queued when it was called, and Quit ends a pump with false.
 */
#include "peers/console/host/ui_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(UiQueue, RunsTasksFromOtherThreadsInOrderOnTheUiThread) {
  OstrelUiLoop loop;
  // The constructor registers a loop only when none is registered, so this loop becomes the
  // process's poster.
  EXPECT_EQ(OstrelGetUiPoster(), &loop);
  std::vector<int> seen;
  std::thread::id uiThread;
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i) loop.Post([&, i] { seen.push_back(i); });
    loop.Post([&] {
      uiThread = std::this_thread::get_id();
      loop.Quit();
    });
  });
  loop.Run();
  poster.join();
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_EQ(uiThread, std::this_thread::get_id());
  EXPECT_FALSE(loop.Post([] {})) << "a quitting loop refuses work";
}

TEST(UiQueue, NestedPumpRunsLaterTasksUntilItsConditionHolds) {
  OstrelUiLoop loop;
  std::vector<std::string> order;
  bool answered = false;
  loop.Post([&] {
    order.push_back("outer start");
    // A modal window: the answer arrives as a later task.
    loop.Post([&] {
      order.push_back("answer");
      answered = true;
    });
    // The answer task sits behind the running task and runs inside this PumpUntil, so "answer"
    // lands between "outer start" and "outer end".
    EXPECT_TRUE(loop.PumpUntil([&] { return answered; }));
    order.push_back("outer end");
    loop.Quit();
  });
  loop.Run();
  EXPECT_EQ(order, (std::vector<std::string>{"outer start", "answer", "outer end"}));
}

TEST(UiQueue, PumpPendingRunsOnlyWhatWasWaiting) {
  OstrelUiLoop loop;
  int runs = 0;
  std::function<void()> again = [&] {
    ++runs;
    loop.Post(again);  // would spin forever if PumpPending ran new tasks too
  };
  loop.Post(again);
  loop.Post(again);
  // PumpPending takes the count of 2 first, so the two tasks each re-posted stay queued and runs
  // stops at 2.
  loop.PumpPending();
  EXPECT_EQ(runs, 2);
}

TEST(UiQueue, QuitEndsANestedPumpWithFalse) {
  OstrelUiLoop loop;
  loop.Post([&] { loop.Quit(); });
  // PumpUntil runs the Quit task, then finds quitting_ set on its next pass and returns false,
  // because its condition never held.
  EXPECT_FALSE(loop.PumpUntil([] { return false; }));
}

}  // namespace
