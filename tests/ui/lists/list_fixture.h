#pragma once
// Lists for tests: a view 4 by 4 at the origin on the control layer, its content root, and rows 2 wide
// and 1 high from the recycler.
#include <string>
#include <vector>

#include "engine/scene/resources.h"
#include "ui/controls/pointer_fixture.h"
#include "ui/lists/list_view.h"
#include "ui/recycler/recycler.h"

namespace UiTest {

class Row : public Vorlane::UI::DataListElement<int> {
public:
    Row() : DataListElement<int>({2, 1}, false) {}
    std::vector<std::pair<int, bool>> shown;

protected:
    void OnSetData(const int& data, bool asFloating) override { shown.emplace_back(data, asFloating); }
};

struct ListFixture : PointerFixture {
    ListFixture() {
        Engine::Resources::RegisterTemplate("T/Row", [](Engine::Transform* parent) {
            auto* go = Engine::GameObject::Create("Row", parent);
            go->AddComponent<Row>();
            return go;
        });
        Vorlane::UI::Recycler::RegisterTemplate(typeid(Row), "T/Row");
    }

    // Start and end indents 0.2 and 0.3, a space of 0.5; one frame has run.
    template <class List>
    List* MakeList() {
        List* list = nullptr;
        Object("list", {0, 0, 0}, {4, 4}, [&](Engine::GameObject* go) {
            list = go->AddComponent<List>(0.2f, 0.3f);
            list->Space = 0.5f;
            list->Container = Engine::GameObject::Create("content", go->GetTransform())->GetTransform();
        });
        world.RunFrame();  // the list's first run puts the content at the start
        return list;
    }
    static float Along(Vorlane::UI::ListView* list, int index, bool vertical) {
        Engine::Vector3 p = list->Items[index]->LocalPosition();
        return vertical ? p.y : p.x;
    }
    static int Idle() { return Vorlane::UI::Recycler::IdleCount(typeid(Row)); }
};

}  // namespace UiTest
