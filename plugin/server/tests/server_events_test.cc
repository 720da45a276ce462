/*
 * Tests CServerEventState, which holds the server events that arrive while one event is current.
 * Current() is 20 while idle; TakeNext() then returns false. Queue() reports whether an event was
 * queued, queued quietly, refused because the same number is already pending, or not queued at
 * all. TakeNext() hands out pending events in a fixed order of importance rather than in arrival
 * order, and only some event numbers keep the text they were queued with.
 */
#include "plugin/server/server_events.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Queued = CServerEventState::Queued;

TEST(ServerEventStateTest, StartsIdle) {
  CServerEventState state;
  EXPECT_TRUE(state.IsIdle());
  EXPECT_EQ(state.Current(), 20);
  EXPECT_FALSE(state.TakeNext());
  EXPECT_EQ(state.Current(), 20);
}

TEST(ServerEventStateTest, PendingEventsAreTakenInTheirOrderOfImportance) {
  CServerEventState state;
  // Queued in the reverse of the order they are taken in.
  for (int event : {22, 23, 24, 25, 1, 21, 0, 2}) {
    EXPECT_NE(state.Queue(event, "t" + std::to_string(event)), Queued::kRefused) << event;
  }
  std::vector<int> taken;
  std::vector<std::string> texts;
  while (state.TakeNext()) {
    taken.push_back(state.Current());
    texts.push_back(state.CurrentText());
  }
  // The order of importance, most important first: 2, 0, 21, 1, then 25 down to 22.
  EXPECT_EQ(taken, (std::vector<int>{2, 0, 21, 1, 25, 24, 23, 22}));
  // Only 1, 22, 23, 24 and 25 keep their text.
  EXPECT_EQ(texts, (std::vector<std::string>{"", "", "", "t1", "t25", "t24", "t23", "t22"}));
  EXPECT_TRUE(state.IsIdle());
  EXPECT_EQ(state.CurrentText(), "");
}

TEST(ServerEventStateTest, ASecondIdenticalEventIsRefusedUntilTheFirstIsTaken) {
  CServerEventState state;
  EXPECT_EQ(state.Queue(1, "alice"), Queued::kQueued);
  // A duplicate is refused while the first is pending, and its text is dropped rather than
  // replacing "alice".
  EXPECT_EQ(state.Queue(1, "bob"), Queued::kRefused);
  EXPECT_TRUE(state.IsPending(1));
  ASSERT_TRUE(state.TakeNext());
  EXPECT_EQ(state.CurrentText(), "alice");  // the refused one did not overwrite it
  EXPECT_EQ(state.Queue(1, "bob"), Queued::kQueued);
  ASSERT_TRUE(state.TakeNext());
  EXPECT_EQ(state.CurrentText(), "bob");
}

TEST(ServerEventStateTest, WhatEachEventAsksFor) {
  CServerEventState state;
  EXPECT_EQ(state.Queue(24, "x"), Queued::kQueuedQuietly);
  // Events 7 and 19 are not queued at all, so neither leaves a pending flag behind.
  EXPECT_EQ(state.Queue(7, "x"), Queued::kNotQueued);
  EXPECT_EQ(state.Queue(19, ""), Queued::kNotQueued);
  EXPECT_FALSE(state.IsPending(7));
}

TEST(ServerEventStateTest, AnEventTakenWhileIdleIsCurrentUntilTheNextTake) {
  CServerEventState state;
  state.MakeCurrent(23, "bob");
  EXPECT_FALSE(state.IsIdle());
  EXPECT_EQ(state.CurrentText(), "bob");
  EXPECT_EQ(state.Queue(23, "carol"), Queued::kQueued);
  // Reset drops both the current event and every pending one.
  state.Reset();
  EXPECT_TRUE(state.IsIdle());
  EXPECT_FALSE(state.IsPending(23));
}

}  // namespace
