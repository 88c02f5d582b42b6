#pragma once
// The keyed pool of customer figures ("ObjectPool/Customers"), shared with the cashier's queue.
#include "core/pools/pool.h"
#include "minigames/serving/chef/chef_types.h"

namespace Vorlane::ObjectPool {

struct CustomersItem : PoolItem<Tablewise::Chef::CustomerType> {};
class CustomersComponent : public PoolableComponent<Tablewise::Chef::CustomerType> {};
class Customers : public Pool<Customers, CustomersItem, CustomersComponent, Tablewise::Chef::CustomerType> {};

}  // namespace Vorlane::ObjectPool
