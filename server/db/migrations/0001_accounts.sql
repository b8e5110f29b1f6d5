-- Accounts: the people who sign in. User names and e-mail addresses are
-- compared without regard to letter case, so "Admin" and "admin" are the same
-- account. The password is stored only as an Argon2id hash in PHC form.
CREATE TABLE users (
    id INTEGER PRIMARY KEY,
    username TEXT NOT NULL UNIQUE COLLATE NOCASE,
    full_name TEXT NOT NULL,
    email TEXT UNIQUE COLLATE NOCASE NULL,
    role TEXT NOT NULL CHECK (role IN ('admin', 'quan_ly', 'mua_hang', 'ban_hang', 'thu_kho')),
    is_active INTEGER NOT NULL DEFAULT 1,
    password_hash TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
