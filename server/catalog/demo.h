#pragma once
// A small, lifelike catalog for a first look at the program: units, groups,
// a few dozen products with alternate units and lot tracking, warehouses,
// suppliers and customers.
#include "common/error.h"
#include "core/result.h"
#include "db/database.h"

namespace tavelo::catalog {

enum class DemoOutcome { Loaded, CatalogNotEmpty };

/// Loads the demonstration catalog when no unit, group, product, warehouse or
/// partner exists yet; leaves a catalog that has any of them untouched. The
/// records go through the same checks and audit entries as any other write,
/// made by the system.
Result<DemoOutcome, Error> load_demo_catalog(db::Database& db);

} // namespace tavelo::catalog
