// A row destroyed outside its list (a screen tearing down its own content) while a finger drags the
// list: the list drops it, closes its gap and goes on; nothing reaches the dead row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/lists/list_fixture.h"

using namespace Vorlane::UI;
using namespace UiTest;
using ::testing::FloatNear;
using ::testing::Pointwise;

namespace {

std::vector<float> Slots(VerticalListView* list) {
    std::vector<float> out;
    for (int i = 0; i < list->Count(); ++i) {
        ListElement* row = list->Items[i].Get();
        out.push_back(row == list->FloatingElement() ? list->FloatingElementPositionInContainer().y
                                                     : row->LocalPosition().y);
    }
    return out;
}

TEST(ListDeadRowTest, RowsDestroyedDuringADragAreDroppedAndTheirGapsClosed) {
    struct Case {
        const char* name;
        int floating;           // the index of the floating row, -1 for none
        std::vector<int> dead;  // destroyed together, in this order
        bool deferred;
    };
    const Case cases[] = {
        {"a middle row, at once", -1, {1}, false},
        {"the first and the last, at the end of the frame", -1, {0, 4}, true},
        {"two neighbours", -1, {2, 3}, false},
        {"the floating row", 2, {2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListFixture f;
        auto* list = f.MakeList<VerticalListView>();
        for (int i = 0; i < 5; ++i) list->Add<Row>(i == c.floating);
        int changes = 0;
        list->Items.Changed += [&] { ++changes; };
        std::vector<Engine::GameObject*> dead;
        for (int i : c.dead) dead.push_back(list->Items[i]->GetGameObject());

        f.Press({0, 0});
        f.Move({0, 0.3f});
        for (Engine::GameObject* go : dead) {
            if (c.deferred)
                Engine::Destroy(go);
            else
                Engine::DestroyImmediate(go);
        }
        f.Move({0, 0.6f});
        f.Move({0, 0.9f});
        f.Release();
        f.world.RunSeconds(0.5);

        const int left = 5 - static_cast<int>(c.dead.size());
        EXPECT_EQ(list->Count(), left);
        EXPECT_EQ(changes, static_cast<int>(c.dead.size()));
        for (int i = 0; i < list->Count(); ++i) EXPECT_TRUE(list->Items[i]) << i;
        if (c.floating >= 0) {
            EXPECT_EQ(list->FloatingElement(), nullptr);
        }
        // The survivors stand where a list of that many rows puts them: 1 high, 0.5 apart.
        std::vector<float> expected;
        for (int i = 0; i < left; ++i) expected.push_back(1.3f - 1.5f * i);
        EXPECT_THAT(Slots(list), Pointwise(FloatNear(1e-4f), expected));
        EXPECT_NEAR(list->ContentLength(), 1.5f * left - 0.5f, 1e-4f);

        // The list's own operations go on over the survivors.
        list->Show(left - 1, ListView::AnchorPosition::EndListArea);
        list->Insert<Row>(0, false);
        list->Remove(1);
        EXPECT_EQ(list->Count(), left);
        list->Clear();
        EXPECT_EQ(list->Count(), 0);
        EXPECT_EQ(ListFixture::Idle(), 1 + left);  // each survivor and the inserted row went back once
    }
}

}  // namespace
