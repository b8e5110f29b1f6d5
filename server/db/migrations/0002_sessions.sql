-- Sign-in sessions. The token itself is never stored: only its SHA-256 hash,
-- so a copy of the database does not let anyone sign in. A session ends when
-- its user signs out, when an administrator resets the password or locks the
-- account (rows deleted), or after a period without use (checked against
-- last_used_at on every request).
CREATE TABLE sessions (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    token_hash BLOB NOT NULL UNIQUE,
    created_at TEXT NOT NULL,
    last_used_at TEXT NOT NULL
);

-- Revoking every session of one user, and clearing out idle ones.
CREATE INDEX sessions_user_id ON sessions (user_id);
CREATE INDEX sessions_last_used_at ON sessions (last_used_at);
