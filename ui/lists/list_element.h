#pragma once
// An element of a scrolling list, taken from and given back to the recycler.
#include "ui/element.h"
#include "ui/recycler/recycler.h"

namespace Vorlane::UI {

class ListView;

class ListElement : public Element, public virtual IRecyclable {
public:
    // With `useAutoSize` the size is that of the bounds; otherwise `size` times the local scale.
    explicit ListElement(Engine::Vector2 size = {0, 0}, bool useAutoSize = true)
        : _size(size), _useAutoSize(useAutoSize) {}

    Engine::Vector2 Size() override;
    // Fixes the size: the bounds no longer count.
    void SetSize(Engine::Vector2 size) override {
        _useAutoSize = false;
        _size = size;
    }

    // The list that holds it; set by the list.
    ListView* GetListView() const { return _listView.Get(); }
    void SetListView(ListView* list);

private:
    Engine::Vector2 _size{0, 0};
    bool _useAutoSize = true;
    Engine::Ref<ListView> _listView;
};

// A list element that shows a piece of data (C++ cannot give a class template the plain class's name,
// hence the prefix).
template <class TData>
class DataListElement : public ListElement {
public:
    using ListElement::ListElement;

    const TData& Data() const { return _data; }
    void SetData(TData data, bool asFloating) {
        _data = std::move(data);
        OnSetData(_data, asFloating);
    }

protected:
    virtual void OnSetData(const TData& data, bool asFloating) = 0;

private:
    TData _data{};
};

}  // namespace Vorlane::UI
