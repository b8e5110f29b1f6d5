#pragma once
// GET/POST/PATCH of units, product groups, products, warehouses and partners.
#include "db/database.h"
#include "http/router.h"

namespace tavelo::catalog {

void add_routes(http::Router& router, db::Database& db);

} // namespace tavelo::catalog
