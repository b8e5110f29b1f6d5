/*
 * Loads the demonstration catalog into a freshly migrated database and checks what it created. It
 * then checks that a second load refuses and leaves the warehouse count unchanged.
 */
#include "catalog/demo.h"

#include "catalog/service.h"
#include "catalog/test_catalog.h"

#include <gtest/gtest.h>

namespace tavelo::catalog {
namespace {

TEST(DemoCatalog, LoadsIntoAnEmptyCatalogOnly) {
    testing::MigratedDatabase store;
    ASSERT_EQ(load_demo_catalog(store.db()).value(), DemoOutcome::Loaded);
    EXPECT_GE(store.count("SELECT COUNT(*) FROM products"), 30);
    EXPECT_GE(store.count("SELECT COUNT(*) FROM product_uoms"), 30);
    EXPECT_EQ(store.count("SELECT COUNT(*) FROM warehouses"), 3);
    EXPECT_GT(store.count("SELECT COUNT(*) FROM partners WHERE is_supplier = 1"), 0);
    EXPECT_GT(store.count("SELECT COUNT(*) FROM partners WHERE is_customer = 1"), 0);
    // Every record is written by the system caller, so no audit entry may carry a user id.
    EXPECT_EQ(store.count("SELECT COUNT(*) FROM audit_log WHERE user_id IS NOT NULL"), 0);

    const CatalogService service(store.db());
    const auto found = service.list_products(http::QueryParams::parse("q=ca+phe"), {0, "admin"});
    // Four demo products have "Cà phê" in their names: the four CF- codes.
    EXPECT_EQ(found.value()["total"], 4);

    ASSERT_EQ(load_demo_catalog(store.db()).value(), DemoOutcome::CatalogNotEmpty);
    EXPECT_EQ(store.count("SELECT COUNT(*) FROM warehouses"), 3);
}

} // namespace
} // namespace tavelo::catalog
