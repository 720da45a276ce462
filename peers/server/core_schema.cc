// The core tables: settings, the organization tree, users, configurations,
// administrators and the message log. Other families add theirs the same way.
#include "peers/server/store.h"

namespace qorv::server {

QORV_STORE_MIGRATION("core", 1, R"sql(
CREATE TABLE settings(key TEXT PRIMARY KEY COLLATE NOCASE, value TEXT NOT NULL);
CREATE TABLE organizations(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  parent_id INTEGER REFERENCES organizations(id));
INSERT INTO organizations(id, name, parent_id) VALUES(1, 'My Organization', NULL);
CREATE TABLE configurations(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE);
INSERT INTO configurations(name) VALUES('Default');
INSERT INTO settings(key, value) VALUES('DefaultConfig', 'Default');
INSERT INTO settings(key, value) VALUES('NextUserID', '1000');
CREATE TABLE users(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  user_id INTEGER NOT NULL,
  password TEXT NOT NULL DEFAULT '',
  configuration TEXT NOT NULL DEFAULT '',
  data_path TEXT NOT NULL DEFAULT '',
  text4 TEXT NOT NULL DEFAULT '',
  text5 TEXT NOT NULL DEFAULT '',
  int6 INTEGER NOT NULL DEFAULT 0,
  int7 INTEGER NOT NULL DEFAULT 0,
  int8 INTEGER NOT NULL DEFAULT 0,
  unsigned8 INTEGER NOT NULL DEFAULT 0,
  unsigned9 INTEGER NOT NULL DEFAULT 0,
  int9 INTEGER NOT NULL DEFAULT 0,
  flags INTEGER NOT NULL DEFAULT 0,
  active INTEGER NOT NULL DEFAULT 1,
  protected INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL DEFAULT 0,
  last_backup INTEGER NOT NULL DEFAULT 0,
  org_id INTEGER NOT NULL REFERENCES organizations(id));
CREATE TABLE admins(
  name TEXT PRIMARY KEY COLLATE NOCASE,
  salt BLOB NOT NULL,
  hash BLOB NOT NULL,
  iterations INTEGER NOT NULL);
CREATE TABLE messagelog(
  id INTEGER PRIMARY KEY,
  type INTEGER NOT NULL,
  time TEXT NOT NULL,
  source TEXT NOT NULL,
  description TEXT NOT NULL,
  extended TEXT NOT NULL DEFAULT '');
)sql");

}  // namespace qorv::server
