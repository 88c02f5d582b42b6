/*
 * Turns Chef's JSON level records into option and bubble data, and makes a playable copy of the
 * customer chains when a level is built. The two ReadJson methods store kinds as they are read,
 * without range checks. CheckChains does that work later, because it needs the scene's slot count.
 * List, the private helper, decides what counts as a missing list for both readers. Problems that
 * can be worked round are logged through AuthoringError, and reading goes on.
 */
#include "minigames/serving/chef/chef_config.h"

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "minigames/common/sprite_library.h"
#include "shell/config/json_fields.h"

namespace Tablewise {

namespace {

// Returns nullptr for an absent key and for null alike, and throws for any other value that is not
// an array. An empty array comes back as a valid pointer, so callers can tell "empty" from
// "absent".
const nlohmann::json* List(const nlohmann::json& json, const char* key) {
    const nlohmann::json* list = Json::Find(json, key);
    if (!list || list->is_null()) return nullptr;
    if (!list->is_array()) throw Json::FieldError(std::string("\"") + key + "\" is not a list");
    return list;
}

void AuthoringError(const std::string& what) {
    Engine::Log::Error("[Chef] Authoring error: " + what);
}

// The enum's int32 storage can hold any number from a record, so the range is checked by hand. A
// new ProductType needs this bound and ToString extended.
bool KnownProduct(Chef::ProductType type) {
    auto v = static_cast<int>(type);
    return v >= 0 && v <= 2;
}

// CustomerType is shared with other modes; Chef registers templates for 0 to 3, so a higher kind
// is refused here even if the shared enum has it.
bool KnownCustomer(Chef::CustomerType type) {
    auto v = static_cast<int>(type);
    return v >= 0 && v <= 3;
}

}  // namespace

void ChefOptionConfig::ReadJson(const nlohmann::json& json) {
    BaseGameModeOption::ReadJson(json);
    Json::Read(json, "_waitingTime", _waitingTime);
    // Cleared first, so reading a second time replaces the chains and does not append to them.
    CustomersData.clear();
    if (const auto* chains = List(json, "CustomersData")) {
        for (const auto& chainJson : *chains) {
            CustomerChain chain;
            if (const auto* customers = List(chainJson, "Chains")) {
                for (const auto& customerJson : *customers) {
                    CustomerData customer;
                    Json::Read(customerJson, "CustomerType", customer.CustomerType);
                    if (const auto* products = List(customerJson, "ProductTypes")) {
                        for (const auto& product : *products) {
                            Chef::ProductType type{};
                            Json::ReadValue(product, "ProductTypes", type);
                            customer.ProductTypes.push_back(type);
                        }
                    }
                    chain.Chains.push_back(std::move(customer));
                }
            }
            // A chain without a "Chains" list is still added, empty; GameController::Load refuses
            // an option that holds one.
            CustomersData.push_back(std::move(chain));
        }
    }
}

void ChefGameModeConfig::ReadJson(const nlohmann::json& json) {
    BaseGameModeConfigOptions<ChefOptionConfig>::ReadJson(json);
    ProductsInBubble.clear();
    // Older records name the list "_bubbleProductUi".
    const nlohmann::json* list = List(json, "ProductsInBubble");
    // The older name is tried when the newer one is absent or null. An empty "ProductsInBubble"
    // list counts as present and wins.
    if (!list) list = List(json, "_bubbleProductUi");
    if (!list) return;
    for (const auto& item : *list) {
        BubbleProductUI ui;
        Json::Read(item, "ProductType", ui.ProductType);
        std::string sprite;
        Json::Read(item, "Sprite", sprite);
        // An entry without a sprite name, or with an unknown one, stays in the list with a null
        // Sprite; the unknown name is also logged.
        if (!sprite.empty()) {
            ui.Sprite = Minigames::SpriteLibrary::Get(sprite);
            if (!ui.Sprite) AuthoringError(Engine::Format("no sprite \"{0}\" for the bubble", sprite));
        }
        auto same = [&](const BubbleProductUI& other) { return other.ProductType == ui.ProductType; };
        if (std::any_of(ProductsInBubble.begin(), ProductsInBubble.end(), same)) {
            AuthoringError(Engine::Format("{0} is listed twice in ProductsInBubble; the first is kept",
                                          Chef::ToString(ui.ProductType)));
            continue;
        }
        ProductsInBubble.push_back(ui);
    }
}

namespace Chef {

const char* ToString(ProductType type) {
    switch (type) {
        case ProductType::Pancake:
            return "Pancake";
        case ProductType::Coffee:
            return "Coffee";
        case ProductType::PancakeWithJam:
            return "PancakeWithJam";
    }
    // Reached by a number that matches no enumerator, such as 7 from a record.
    return "unknown product";
}

std::vector<CustomerChain> CheckChains(const std::vector<CustomerChain>& chains, int slotCount) {
    std::vector<CustomerChain> checked;
    // Slot 0 is kept for a lone customer: 3 slots allow a chain of 2. The floor of 1 covers slot
    // counts of 0 and 1.
    int largest = std::max(slotCount - 1, 1);
    for (std::size_t n = 0; n < chains.size(); ++n) {
        CustomerChain chain;
        for (const CustomerData& data : chains[n].Chains) {
            if (!KnownCustomer(data.CustomerType)) {
                AuthoringError(Engine::Format("chain {0} has a customer of unknown kind {1}; it is left out",
                                              n, static_cast<int>(data.CustomerType)));
                continue;
            }
            CustomerData customer{data.CustomerType, {}};
            for (ProductType type : data.ProductTypes) {
                if (!KnownProduct(type)) {
                    AuthoringError(Engine::Format("chain {0} orders an unknown product {1}; it is left out",
                                                  n, static_cast<int>(type)));
                    continue;
                }
                // Compares with the products kept so far, so an order of 0, 1, 0 becomes 0, 1.
                if (std::find(customer.ProductTypes.begin(), customer.ProductTypes.end(), type) !=
                    customer.ProductTypes.end()) {
                    AuthoringError(Engine::Format("a customer of chain {0} orders {1} twice; once is kept", n,
                                                  ToString(type)));
                    continue;
                }
                customer.ProductTypes.push_back(type);
            }
            // Tested after the filtering, so an order made up of unknown products is reported too.
            if (customer.ProductTypes.empty())
                AuthoringError(
                    Engine::Format("a customer of chain {0} orders nothing and can never be served", n));
            chain.Chains.push_back(std::move(customer));
        }
        if (chain.Chains.size() > 1 && static_cast<int>(chain.Chains.size()) > largest) {
            AuthoringError(
                Engine::Format("chain {0} has {1} customers but only {2} slots stand beside the centre; "
                               "the rest are left out",
                               n, chain.Chains.size(), largest));
            // Cuts from the end: with 3 slots, a chain of 4 keeps its first 2 customers.
            chain.Chains.resize(static_cast<std::size_t>(largest));
        }
        checked.push_back(std::move(chain));
    }
    return checked;
}

}  // namespace Chef

}  // namespace Tablewise
