#pragma once
// GET/PUT company and GET/PUT/DELETE company/logo.
#include "db/database.h"
#include "http/router.h"

namespace tavelo::admin {

void add_company_routes(http::Router& router, db::Database& db);

} // namespace tavelo::admin
