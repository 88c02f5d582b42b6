/*
 * Checks the two containers beneath the view code: the growing ring queue that holds waiting
 * views, and the parameter bag with its actions. The tests pin the capacity steps, what an empty
 * queue does, when an enumerator stops being valid, and how a bag treats repeated keys and
 * destroyed owners.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/testing/test_world.h"
#include "ui/views/view_param.h"
#include "ui/views/views_queue.h"

using Vorlane::UI::ViewsQueue;

TEST(ViewsQueue, GrowsFourThenDoublesAndKeepsOrderAcrossTheWrap) {
    ViewsQueue<int> q;
    for (int i = 0; i < 4; ++i) q.Enqueue(i);
    EXPECT_EQ(q.Capacity(), 4);
    q.Enqueue(4);
    EXPECT_EQ(q.Capacity(), 8);
    EXPECT_EQ(q.Dequeue(), 0);
    EXPECT_EQ(q.Dequeue(), 1);
    // Three items sit in slots 2 to 4 of 8. The values 5 to 9 fill slots 5 to 7 and then 0 and 1,
    // and 10 no longer fits, so the buffer grows while its contents are wrapped.
    for (int i = 5; i < 11; ++i) q.Enqueue(i);  // wraps around the buffer's end, then grows
    EXPECT_EQ(q.Count(), 9);
    EXPECT_EQ(q.ToArray(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(q.Peek(), 2);
    EXPECT_EQ(q.PeekLast(), 10);
    int v = -1;
    // The index counts from the head, so with nine items 8 is the last. Index 9 fails and also
    // resets the output to 0.
    EXPECT_TRUE(q.TryPeek(v, 8));
    EXPECT_EQ(v, 10);
    EXPECT_FALSE(q.TryPeek(v, 9));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(q.Contains(7));
    EXPECT_FALSE(q.Contains(1));
    q.TrimExcess();
    EXPECT_EQ(q.Capacity(), 9);
    EXPECT_EQ(q.ToArray().front(), 2);
}

TEST(ViewsQueue, EmptyQueueFailsOrGivesTheDefault) {
    ViewsQueue<std::string> q;
    try {
        q.Dequeue();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Queue empty.");
    }
    EXPECT_THROW(q.Peek(), std::logic_error);
    EXPECT_THROW(q.PeekLast(), std::logic_error);
    EXPECT_EQ(q.Peek("none"), "none");
    EXPECT_EQ(q.PeekLast("none"), "none");
    std::string s = "x";
    EXPECT_FALSE(q.TryDequeue(s));
    EXPECT_EQ(s, "");
    EXPECT_THROW(ViewsQueue<int>(-1), std::invalid_argument);
}

TEST(ViewsQueue, EnumerationFailsAfterAChange) {
    ViewsQueue<int> q(std::vector<int>{1, 2, 3});
    auto e = q.GetEnumerator();
    // There is no current item before the first MoveNext, nor after the last one.
    EXPECT_THROW(e.Current(), std::logic_error);
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), 1);
    // Any enumerator made before this change is now invalid, while a new one sees 1 + 2 + 3 + 4 =
    // 10.
    q.Enqueue(4);
    EXPECT_THROW(e.MoveNext(), std::logic_error);
    EXPECT_THROW(e.Reset(), std::logic_error);
    auto f = q.GetEnumerator();
    int sum = 0;
    while (f.MoveNext()) sum += f.Current();
    EXPECT_EQ(sum, 10);
    EXPECT_THROW(f.Current(), std::logic_error);
    q.Clear();
    EXPECT_EQ(q.Count(), 0);
    std::vector<int> target(2);
    EXPECT_THROW(ViewsQueue<int>(std::vector<int>{1, 2, 3}).CopyTo(target, 0), std::invalid_argument);
}

TEST(ViewParam, FirstValueStaysAndMissingKeysFail) {
    Vorlane::UI::ViewParam bag("score", 3);
    // Adding an existing key neither throws nor overwrites.
    bag.Add("score", 5);
    EXPECT_EQ(bag.Get<int>("score"), 3);
    EXPECT_TRUE(bag.ContainsKey("score"));
    EXPECT_THROW(bag["missing"], Vorlane::UI::KeyNotFoundException);
}

TEST(ViewParam, ActionsOfADestroyedOwnerAreSkipped) {
    Engine::Testing::TestWorld world;
    auto* owner = Engine::GameObject::Create("mode");
    int calls = 0;
    Vorlane::UI::ViewParam bag;
    bag.Closed = Vorlane::UI::ViewAction(owner, [&] { ++calls; });
    bag.Closed();
    Engine::DestroyImmediate(owner);
    // The owner is gone, so the call is skipped and the count stays at 1.
    bag.Closed();
    EXPECT_EQ(calls, 1);
    Vorlane::UI::RunAction(nullptr, &Vorlane::UI::ViewParam::Open);  // no bag: nothing happens
}
