/*
 * Registers the sign-in, session and user-administration endpoints on a router. Each handler is a
 * thin adapter: it pulls fields from the request Context, calls SessionService or UsersService,
 * and either passes a failed Result's error on unchanged or wraps the success as a JSON, created
 * or no-content reply. The lambdas capture the services by reference, so both must outlive the
 * router. Only the public login route avoids ctx.principal(); every other handler dereferences it
 * without a check.
 */
#include "routes.h"

#include "http/context.h"
#include "http/list_query.h"

namespace tavelo::auth {

namespace {

using http::Access;
using http::Body;
using http::Context;
using http::Method;
using http::Reply;

// find on a JSON value that is not an object yields end(), so a non-object body, a missing member
// or a non-string value all give "". For example, {"login": 42} becomes an empty login, which
// sign_in refuses as an empty field.
std::string text_or_empty(const nlohmann::json& body, const char* name) {
    const auto it = body.find(name);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

// A missing email is sent as JSON null rather than left out, so every user record has exactly six
// keys and none of them is password data.
nlohmann::json user_json(const User& user) {
    return {{"id", user.id},
            {"username", user.username},
            {"fullName", user.full_name},
            {"email", user.email ? nlohmann::json(*user.email) : nlohmann::json(nullptr)},
            {"role", user.role},
            {"isActive", user.is_active}};
}

void add_routes(http::Router& router, SessionService& sessions, UsersService& users) {
    router.add({
        .method = Method::Post,
        .pattern = "auth/login",
        .access = Access::public_route(),
        .handler = [&sessions](Context& ctx) -> Result<Reply, Error> {
            // Both fields are passed on raw; trimming and case folding of the login happen inside
            // sign_in, and the password is never altered.
            const SignInRequest request{text_or_empty(ctx.body(), "login"),
                                        text_or_empty(ctx.body(), "password")};
            // The client address is passed so that sign_in can throttle by address as well as by
            // login name.
            auto signed_in = sessions.sign_in(request, ctx.client_address());
            if (!signed_in) {
                return unexpected(signed_in.error());
            }
            return Reply::json({{"token", signed_in->token}, {"user", user_json(signed_in->user)}});
        },
        .body = Body::Json,
    });
    router.add({
        .method = Method::Get,
        .pattern = "auth/me",
        .access = Access::signed_in(),
        .handler = [&sessions](Context& ctx) -> Result<Reply, Error> {
            // The user is read again by id instead of being answered from the principal, so the
            // reply shows current data; a user who no longer exists gets unauthenticated.
            auto user = sessions.current_user(*ctx.principal());
            if (!user) {
                return unexpected(user.error());
            }
            return Reply::json(user_json(*user));
        },
    });
    router.add({
        .method = Method::Post,
        .pattern = "auth/logout",
        .access = Access::signed_in(),
        .handler = [&sessions](Context& ctx) -> Result<Reply, Error> {
            // Only the session behind this request's token is deleted; other tokens of the same
            // user stay valid.
            if (auto ended = sessions.sign_out(*ctx.principal()); !ended) {
                return unexpected(ended.error());
            }
            return Reply::no_content();
        },
    });

    router.add({
        .method = Method::Get,
        .pattern = "users",
        .access = Access::right("user", "read"),
        .handler = [&users](Context& ctx) -> Result<Reply, Error> {
            // The query string is parsed against USER_SORT_FIELDS before any database work, and a
            // parse failure is returned without calling users.list.
            auto query = http::parse_list_query(ctx.query(), USER_SORT_FIELDS);
            if (!query) {
                return unexpected(query.error());
            }
            auto page = users.list(*query);
            if (!page) {
                return unexpected(page.error());
            }
            nlohmann::json rows = nlohmann::json::array();
            for (const User& user : page->rows) {
                rows.push_back(user_json(user));
            }
            // total is taken from the page result, not from rows.size(), and is sent alongside the
            // rows.
            return Reply::json({{"rows", std::move(rows)}, {"total", page->total}});
        },
    });
    router.add({
        .method = Method::Post,
        .pattern = "users",
        .access = Access::right("user", "write"),
        .handler = [&users](Context& ctx) -> Result<Reply, Error> {
            auto created = users.create(ctx.body(), *ctx.principal());
            if (!created) {
                return unexpected(created.error());
            }
            return Reply::created(user_json(*created));
        },
        .body = Body::Json,
    });
    router.add({
        .method = Method::Patch,
        .pattern = "users/:id",
        .access = Access::right("user", "write"),
        .handler = [&users](Context& ctx) -> Result<Reply, Error> {
            // ctx.id() supplies the :id segment of the pattern.
            auto updated = users.update(ctx.id(), ctx.body(), *ctx.principal());
            if (!updated) {
                return unexpected(updated.error());
            }
            return Reply::json(user_json(*updated));
        },
        .body = Body::Json,
    });
    router.add({
        .method = Method::Post,
        .pattern = "users/:id/reset-password",
        .access = Access::right("user", "write"),
        .handler = [&users](Context& ctx) -> Result<Reply, Error> {
            // Success answers 204 with no body; the sign-in tests show that this ends every
            // session of the target user, including the caller's own when the caller resets their
            // own password.
            if (auto reset = users.reset_password(ctx.id(), ctx.body(), *ctx.principal());
                !reset) {
                return unexpected(reset.error());
            }
            return Reply::no_content();
        },
        .body = Body::Json,
    });
}

} // namespace tavelo::auth
