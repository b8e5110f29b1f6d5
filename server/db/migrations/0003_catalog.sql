-- The catalog (units, product groups, products, warehouses, partners), the
-- company record with its logo, and the audit log every write adds to.
--
-- Figures are exact decimals kept as scaled integers: quantities ×10^4
-- (min_stock), unit factors ×10^6, prices and percentages ×10^2.
-- Codes are stored trimmed and upper-cased, so a plain UNIQUE is enough.
-- Each searchable table keeps `search_text`, its search fields folded to lower
-- case without Vietnamese accents, and an FTS5 trigram index over it, so that
-- a substring search reads the index instead of every row.

-- Row counts kept by triggers, so that an unfiltered list answers its total
-- without counting the table.
CREATE TABLE row_counts (
    name TEXT PRIMARY KEY,
    n INTEGER NOT NULL
) WITHOUT ROWID;
INSERT INTO row_counts (name, n) VALUES
    ('uoms', 0), ('product_groups', 0), ('products', 0), ('warehouses', 0), ('partners', 0);

CREATE TABLE audit_log (
    id INTEGER PRIMARY KEY,
    at TEXT NOT NULL,
    -- Null for entries the system made.
    user_id INTEGER REFERENCES users (id),
    entity TEXT NOT NULL,
    entity_id INTEGER NOT NULL,
    action TEXT NOT NULL,
    label TEXT NOT NULL,
    before_json TEXT,
    after_json TEXT
);
CREATE INDEX audit_log_at ON audit_log (at);
CREATE INDEX audit_log_entity ON audit_log (entity, entity_id);
CREATE INDEX audit_log_user ON audit_log (user_id, at);
CREATE INDEX audit_log_action ON audit_log (action, at);

CREATE TABLE uoms (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    -- The name in lower case, for uniqueness regardless of letter case.
    name_key TEXT NOT NULL UNIQUE,
    search_text TEXT NOT NULL
);
CREATE INDEX uoms_name ON uoms (name);

CREATE TABLE product_groups (
    id INTEGER PRIMARY KEY,
    code TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    search_text TEXT NOT NULL
);
CREATE INDEX product_groups_name ON product_groups (name);

CREATE TABLE products (
    id INTEGER PRIMARY KEY,
    code TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    origin TEXT,
    packing TEXT,
    group_id INTEGER REFERENCES product_groups (id),
    base_uom_id INTEGER NOT NULL REFERENCES uoms (id),
    track_lot INTEGER NOT NULL DEFAULT 0 CHECK (track_lot IN (0, 1)),
    vat_type TEXT NOT NULL DEFAULT 'none' CHECK (vat_type IN ('none', 'kct', 'rate')),
    vat_rate INTEGER CHECK ((vat_type = 'rate') = (vat_rate IS NOT NULL)),
    min_stock INTEGER,
    default_purchase_price INTEGER,
    default_sale_price INTEGER,
    is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
    search_text TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE INDEX products_name ON products (name);
CREATE INDEX products_group ON products (group_id, code);
CREATE INDEX products_active ON products (is_active, code);

-- Alternate units of a product; the base unit is never among them (checked
-- when saving) and no unit appears twice.
CREATE TABLE product_uoms (
    product_id INTEGER NOT NULL REFERENCES products (id),
    uom_id INTEGER NOT NULL REFERENCES uoms (id),
    factor INTEGER NOT NULL CHECK (factor > 0),
    position INTEGER NOT NULL,
    PRIMARY KEY (product_id, uom_id)
) WITHOUT ROWID;
CREATE INDEX product_uoms_uom ON product_uoms (uom_id);

CREATE TABLE warehouses (
    id INTEGER PRIMARY KEY,
    code TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    address TEXT,
    is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
    search_text TEXT NOT NULL
);
CREATE INDEX warehouses_name ON warehouses (name);
CREATE INDEX warehouses_active ON warehouses (is_active, code);

CREATE TABLE partners (
    id INTEGER PRIMARY KEY,
    code TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    is_supplier INTEGER NOT NULL CHECK (is_supplier IN (0, 1)),
    is_customer INTEGER NOT NULL CHECK (is_customer IN (0, 1)),
    tax_code TEXT,
    phone TEXT,
    contact_name TEXT,
    email TEXT,
    address TEXT,
    bank_account TEXT,
    representative TEXT,
    representative_title TEXT,
    payment_days INTEGER CHECK (payment_days BETWEEN 0 AND 3650),
    note TEXT,
    is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
    search_text TEXT NOT NULL,
    CHECK (is_supplier = 1 OR is_customer = 1)
);
CREATE INDEX partners_name ON partners (name);
CREATE INDEX partners_supplier ON partners (is_supplier, is_active, code);
CREATE INDEX partners_customer ON partners (is_customer, is_active, code);
CREATE INDEX partners_active ON partners (is_active, code);

-- The one company record, present from the start with its defaults.
CREATE TABLE company (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    name TEXT NOT NULL DEFAULT '',
    tax_code TEXT,
    address TEXT,
    phone TEXT,
    fax TEXT,
    website TEXT,
    email TEXT,
    bank_account TEXT,
    representative TEXT,
    representative_title TEXT,
    city TEXT,
    expiry_alert_days INTEGER NOT NULL DEFAULT 30 CHECK (expiry_alert_days BETWEEN 1 AND 365),
    quote_validity_days INTEGER NOT NULL DEFAULT 15 CHECK (quote_validity_days BETWEEN 1 AND 365),
    -- Terms documents as JSON text; null means the built-in default.
    default_contract_terms TEXT,
    default_sales_contract_terms TEXT,
    logo_updated_at TEXT
);
INSERT INTO company (id) VALUES (1);

CREATE TABLE company_logo (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    mime TEXT NOT NULL CHECK (mime IN ('image/png', 'image/jpeg')),
    bytes BLOB NOT NULL
);

-- Search indexes and row counts, kept in step by triggers.
CREATE VIRTUAL TABLE uoms_search USING fts5(
    search_text, content='uoms', content_rowid='id', tokenize='trigram');
CREATE TRIGGER uoms_added AFTER INSERT ON uoms BEGIN
    INSERT INTO uoms_search (rowid, search_text) VALUES (new.id, new.search_text);
    UPDATE row_counts SET n = n + 1 WHERE name = 'uoms';
END;
CREATE TRIGGER uoms_search_changed AFTER UPDATE OF search_text ON uoms BEGIN
    INSERT INTO uoms_search (uoms_search, rowid, search_text)
        VALUES ('delete', old.id, old.search_text);
    INSERT INTO uoms_search (rowid, search_text) VALUES (new.id, new.search_text);
END;
CREATE TRIGGER uoms_removed AFTER DELETE ON uoms BEGIN
    INSERT INTO uoms_search (uoms_search, rowid, search_text)
        VALUES ('delete', old.id, old.search_text);
    UPDATE row_counts SET n = n - 1 WHERE name = 'uoms';
END;
CREATE VIRTUAL TABLE product_groups_search USING fts5(
    search_text, content='product_groups', content_rowid='id', tokenize='trigram');
CREATE TRIGGER product_groups_added AFTER INSERT ON product_groups BEGIN
    INSERT INTO product_groups_search (rowid, search_text) VALUES (new.id, new.search_text);
    UPDATE row_counts SET n = n + 1 WHERE name = 'product_groups';
END;
CREATE TRIGGER product_groups_search_changed AFTER UPDATE OF search_text ON product_groups BEGIN
    INSERT INTO product_groups_search (product_groups_search, rowid, search_text)
        VALUES ('delete', old.id, old.search_text);
    INSERT INTO product_groups_search (rowid, search_text) VALUES (new.id, new.search_text);
END;
CREATE TRIGGER product_groups_removed AFTER DELETE ON product_groups BEGIN
    INSERT INTO product_groups_search (product_groups_search, rowid, search_text)
        VALUES ('delete', old.id, old.search_text);
    UPDATE row_counts SET n = n - 1 WHERE name = 'product_groups';
END;
CREATE VIRTUAL TABLE products_search USING fts5(
    search_text, content='products', content_rowid='id', tokenize='trigram');
CREATE TRIGGER products_added AFTER INSERT ON products BEGIN
    INSERT INTO products_search (rowid, search_text) VALUES (new.id, new.search_text);
    UPDATE row_counts SET n = n + 1 WHERE name = 'products';
END;
CREATE TRIGGER products_search_changed AFTER UPDATE OF search_text ON products BEGIN
    INSERT INTO products_search (products_search, rowid, search_text)
        VALUES ('delete', old.id, old.search_text);
    INSERT INTO products_search (rowid, search_text) VALUES (new.id, new.search_text);
END;
CREATE TRIGGER products_removed AFTER DELETE ON products BEGIN
    INSERT INTO products_search (products_search, rowid, search_text)
        VALUES ('delete', old.id, old.search_text);
    UPDATE row_counts SET n = n - 1 WHERE name = 'products';
END;
CREATE VIRTUAL TABLE warehouses_search USING fts5(
    search_text, content='warehouses', content_rowid='id', tokenize='trigram');
CREATE TRIGGER warehouses_added AFTER INSERT ON warehouses BEGIN
    INSERT INTO warehouses_search (rowid, search_text) VALUES (new.id, new.search_text);
    UPDATE row_counts SET n = n + 1 WHERE name = 'warehouses';
END;
CREATE TRIGGER warehouses_search_changed AFTER UPDATE OF search_text ON warehouses BEGIN
    INSERT INTO warehouses_search (warehouses_search, rowid, search_text)
        VALUES ('delete', old.id, old.search_text);
    INSERT INTO warehouses_search (rowid, search_text) VALUES (new.id, new.search_text);
END;
CREATE TRIGGER warehouses_removed AFTER DELETE ON warehouses BEGIN
    INSERT INTO warehouses_search (warehouses_search, rowid, search_text)
        VALUES ('delete', old.id, old.search_text);
    UPDATE row_counts SET n = n - 1 WHERE name = 'warehouses';
END;
CREATE VIRTUAL TABLE partners_search USING fts5(
    search_text, content='partners', content_rowid='id', tokenize='trigram');
CREATE TRIGGER partners_added AFTER INSERT ON partners BEGIN
    INSERT INTO partners_search (rowid, search_text) VALUES (new.id, new.search_text);
    UPDATE row_counts SET n = n + 1 WHERE name = 'partners';
END;
CREATE TRIGGER partners_search_changed AFTER UPDATE OF search_text ON partners BEGIN
    INSERT INTO partners_search (partners_search, rowid, search_text)
        VALUES ('delete', old.id, old.search_text);
    INSERT INTO partners_search (rowid, search_text) VALUES (new.id, new.search_text);
END;
CREATE TRIGGER partners_removed AFTER DELETE ON partners BEGIN
    INSERT INTO partners_search (partners_search, rowid, search_text)
        VALUES ('delete', old.id, old.search_text);
    UPDATE row_counts SET n = n - 1 WHERE name = 'partners';
END;
