/*
 * Registers the catalog's HTTP routes, each with the right it requires and a handler that calls
 * CatalogService and turns its outcome into a reply. Units, product groups, warehouses and
 * products go through add_entity, which gives each a list GET, a create POST answered with 201 and
 * a PATCH on path/:id. Products also get a GET for one record. Partners are registered one by one
 * because their rights come in two kinds, and handlers pass the signed-in user as a Caller
 * wherever the outcome depends on who asks.
 */
#include "catalog/routes.h"

#include "catalog/service.h"
#include "http/context.h"

#include <string>

namespace tavelo::catalog {

namespace {

using http::Access;
using http::Body;
using http::Context;
using http::Method;
using http::Reply;

// Without a principal, a default-constructed Caller is passed on.
Caller caller_of(const Context& ctx) {
    const http::Principal* principal = ctx.principal();
    return principal ? Caller{principal->user_id, principal->role} : Caller{};
}

// Service errors pass through unchanged; success becomes a JSON reply with the given status, 200
// unless a caller asks otherwise.
Result<Reply, Error> answer(Result<nlohmann::json, Error> outcome, int status = 200) {
    if (!outcome) {
        return unexpected(outcome.error());
    }
    return Reply::json(*outcome, status);
}

// The list, create and update routes of a catalog entity that every role may
// read and only catalog writers may change.
template <class List, class Create, class Update>
void add_entity(http::Router& router, const std::string& path, List list, Create create,
                Update update) {
    // Reads need catalog read; the create and update routes below need catalog write and a JSON
    // body.
    router.add({
        .method = Method::Get,
        .pattern = path,
        .access = Access::right("catalog", "read"),
        .handler = [list](Context& ctx) { return answer(list(ctx)); },
    });
    router.add({
        .method = Method::Post,
        .pattern = path,
        .access = Access::right("catalog", "write"),
        .handler = [create](Context& ctx) { return answer(create(ctx), 201); },
        .body = Body::Json,
    });
    router.add({
        .method = Method::Patch,
        .pattern = path + "/:id",
        .access = Access::right("catalog", "write"),
        .handler = [update](Context& ctx) { return answer(update(ctx)); },
        .body = Body::Json,
    });
}

} // namespace

void add_routes(http::Router& router, db::Database& db) {
    // The service only holds the database, so each handler keeps a copy.
    const CatalogService service(db);

    add_entity(
        router, "uoms", [service](Context& ctx) { return service.list_uoms(ctx.query()); },
        [service](Context& ctx) { return service.create_uom(ctx.body(), caller_of(ctx)); },
        [service](Context& ctx) {
            return service.update_uom(ctx.id(), ctx.body(), caller_of(ctx));
        });
    add_entity(
        router, "product-groups",
        [service](Context& ctx) { return service.list_groups(ctx.query()); },
        [service](Context& ctx) {
            return service.create_group(ctx.body(), caller_of(ctx));
        },
        [service](Context& ctx) {
            return service.update_group(ctx.id(), ctx.body(), caller_of(ctx));
        });
    add_entity(
        router, "warehouses",
        [service](Context& ctx) { return service.list_warehouses(ctx.query()); },
        [service](Context& ctx) {
            return service.create_warehouse(ctx.body(), caller_of(ctx));
        },
        [service](Context& ctx) {
            return service.update_warehouse(ctx.id(), ctx.body(), caller_of(ctx));
        });
    add_entity(
        router, "products",
        [service](Context& ctx) {
            // Unlike the other lists, this one passes the caller, since products carry prices that
            // the service hides from some roles.
            return service.list_products(ctx.query(), caller_of(ctx));
        },
        [service](Context& ctx) {
            return service.create_product(ctx.body(), caller_of(ctx));
        },
        [service](Context& ctx) {
            return service.update_product(ctx.id(), ctx.body(), caller_of(ctx));
        });
    // add_entity registers no single-record GET, so the product detail, with its alternate units
    // and role-dependent prices, is added here.
    router.add({
        .method = Method::Get,
        .pattern = "products/:id",
        .access = Access::right("catalog", "read"),
        .handler = [service](Context& ctx) {
            return answer(service.get_product(ctx.id(), caller_of(ctx)));
        },
    });

    // Partners are read under the partner rights: a role that may read either
    // kind passes (today every role reads both). Who may write depends on the
    // partner's types before and after the change, which only the service can
    // judge.
    router.add({
        .method = Method::Get,
        .pattern = "partners",
        .access = Access::any_right({{"partner_supplier", "read"}, {"partner_customer", "read"}}),
        .handler = [service](Context& ctx) {
            return answer(service.list_partners(ctx.query()));
        },
    });
    router.add({
        .method = Method::Get,
        .pattern = "partners/:id",
        .access = Access::any_right({{"partner_supplier", "read"}, {"partner_customer", "read"}}),
        .handler = [service](Context& ctx) {
            return answer(service.get_partner(ctx.id()));
        },
    });
    // Passing this check only means the role may write one kind of partner. The service then
    // checks the types being written, which is how a role with supplier rights alone is refused a
    // customer.
    router.add({
        .method = Method::Post,
        .pattern = "partners",
        .access = Access::any_right({{"partner_supplier", "write"}, {"partner_customer", "write"}}),
        .handler = [service](Context& ctx) {
            return answer(service.create_partner(ctx.body(), caller_of(ctx)), 201);
        },
        .body = Body::Json,
    });
    router.add({
        .method = Method::Patch,
        .pattern = "partners/:id",
        .access = Access::any_right({{"partner_supplier", "write"}, {"partner_customer", "write"}}),
        .handler = [service](Context& ctx) {
            return answer(service.update_partner(ctx.id(), ctx.body(), caller_of(ctx)));
        },
        .body = Body::Json,
    });
}

} // namespace tavelo::catalog
