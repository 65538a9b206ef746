-- The template of the local library database, schema version 11. The build turns this text into
-- system/Excdi2.dll; the reader copies that file into the data folder and raises it to the current
-- version by adding columns (core/db/SchemaUpgrade.cpp). Never change the version-11 layout below
-- in place: a new column is a new upgrade step.

-- The signed-in user and the user's settings: exactly one row, never inserted or deleted by the
-- program. "No Token" means nobody is signed in; mybooks_version "0" means no library version.
CREATE TABLE users (
  user_name       TEXT DEFAULT '',
  enc_token       TEXT DEFAULT 'No Token',
  enc_user_id     TEXT DEFAULT '',
  firstname       TEXT DEFAULT '',
  lastname        TEXT DEFAULT '',
  gender          TEXT DEFAULT '',
  birthday        TEXT DEFAULT '',
  email           TEXT DEFAULT '',
  mybooks_version TEXT DEFAULT '0',
  colorMode       TEXT DEFAULT '0',
  doublePageMode  TEXT DEFAULT '0',
  fontFamily      TEXT DEFAULT '',
  fontSize        TEXT DEFAULT ''
);
INSERT INTO users DEFAULT VALUES;

-- One row per book of a user. Values from the store are kept as text exactly as received; the
-- program's own flags and counters are integers. A row inserted by the synchronisation names
-- neither these flags nor pack_size and page_count, so the defaults make a new book show on the
-- shelf (is_active 1) as new (is_new 1), not downloaded (download_date "0") and in no
-- collection (collection_id 0).
CREATE TABLE mybooks (
  user_name       TEXT NOT NULL,
  book_id         TEXT NOT NULL,
  book_edition    TEXT DEFAULT '0',
  book_name       TEXT DEFAULT '',
  author          TEXT DEFAULT '',
  publisher_id    TEXT DEFAULT '0',
  publisher_name  TEXT DEFAULT '',
  category_id     TEXT DEFAULT '0',
  category_name   TEXT DEFAULT '',
  is_sample       TEXT DEFAULT '0',
  buy_date        TEXT DEFAULT '',
  last_open_date  TEXT DEFAULT '',
  has_new_edition INTEGER DEFAULT 0,
  is_new          INTEGER DEFAULT 1,
  has_struct      TEXT DEFAULT '0',
  file_type       TEXT DEFAULT '',
  related_book    TEXT DEFAULT '',
  related_score   TEXT DEFAULT '',
  subs_id         TEXT DEFAULT '',
  subs_name       TEXT DEFAULT '',
  book_id_offset  TEXT DEFAULT '0',
  pack_size       INTEGER DEFAULT 1,
  page_count      INTEGER DEFAULT 0,
  book_filesize   TEXT DEFAULT '',
  sample_filesize TEXT DEFAULT '',
  is_active       INTEGER DEFAULT 1,
  collection_id   INTEGER DEFAULT 0,
  download_date   TEXT DEFAULT '0',
  current_page    INTEGER DEFAULT 0,
  current_chapter INTEGER DEFAULT 0,
  PRIMARY KEY (book_id, user_name)
);
-- The shelf, the counts and the book list select a user's rows by activity and collection.
CREATE INDEX mybooks_by_user ON mybooks (user_name, is_active, collection_id);

-- One row per user-made collection; ids are unique over all users and compared as numbers.
-- The built-in "My Shelf" is id 0 and has no row.
CREATE TABLE collections (
  collection_id   INTEGER PRIMARY KEY,
  user_name       TEXT NOT NULL,
  collection_name TEXT NOT NULL
);
CREATE INDEX collections_by_user ON collections (user_name, collection_name);

PRAGMA user_version = 11;

-- The columns after the upgrade to version 22, as PRAGMA table_info lists them
-- (table|cid|name|type|notnull|dflt_value|pk). The upgrade steps add the rows marked "+N".
--@ users|0|user_name|TEXT|0|''|0
--@ users|1|enc_token|TEXT|0|'No Token'|0
--@ users|2|enc_user_id|TEXT|0|''|0
--@ users|3|firstname|TEXT|0|''|0
--@ users|4|lastname|TEXT|0|''|0
--@ users|5|gender|TEXT|0|''|0
--@ users|6|birthday|TEXT|0|''|0
--@ users|7|email|TEXT|0|''|0
--@ users|8|mybooks_version|TEXT|0|'0'|0
--@ users|9|colorMode|TEXT|0|'0'|0
--@ users|10|doublePageMode|TEXT|0|'0'|0
--@ users|11|fontFamily|TEXT|0|''|0
--@ users|12|fontSize|TEXT|0|''|0
--@ users|13|display_name|Varchar(255,0)|0|" "|0                 +13
--@ users|14|lite_mode|INTEGER|0|0|0                             +17
--@ users|15|is_facebook_matched|INTEGER|0|0|0                   +17
--@ users|16|mode_switching|INTEGER|0|0|0                        +17
--@ users|17|lite_mode_hint_count|INTEGER|0|0|0                  +17
--@ users|18|syncLastRead|INTEGER|0|1|0                          +18
--@ mybooks|0|user_name|TEXT|1||2
--@ mybooks|1|book_id|TEXT|1||1
--@ mybooks|2|book_edition|TEXT|0|'0'|0
--@ mybooks|3|book_name|TEXT|0|''|0
--@ mybooks|4|author|TEXT|0|''|0
--@ mybooks|5|publisher_id|TEXT|0|'0'|0
--@ mybooks|6|publisher_name|TEXT|0|''|0
--@ mybooks|7|category_id|TEXT|0|'0'|0
--@ mybooks|8|category_name|TEXT|0|''|0
--@ mybooks|9|is_sample|TEXT|0|'0'|0
--@ mybooks|10|buy_date|TEXT|0|''|0
--@ mybooks|11|last_open_date|TEXT|0|''|0
--@ mybooks|12|has_new_edition|INTEGER|0|0|0
--@ mybooks|13|is_new|INTEGER|0|1|0
--@ mybooks|14|has_struct|TEXT|0|'0'|0
--@ mybooks|15|file_type|TEXT|0|''|0
--@ mybooks|16|related_book|TEXT|0|''|0
--@ mybooks|17|related_score|TEXT|0|''|0
--@ mybooks|18|subs_id|TEXT|0|''|0
--@ mybooks|19|subs_name|TEXT|0|''|0
--@ mybooks|20|book_id_offset|TEXT|0|'0'|0
--@ mybooks|21|pack_size|INTEGER|0|1|0
--@ mybooks|22|page_count|INTEGER|0|0|0
--@ mybooks|23|book_filesize|TEXT|0|''|0
--@ mybooks|24|sample_filesize|TEXT|0|''|0
--@ mybooks|25|is_active|INTEGER|0|1|0
--@ mybooks|26|collection_id|INTEGER|0|0|0
--@ mybooks|27|download_date|TEXT|0|'0'|0
--@ mybooks|28|current_page|INTEGER|0|0|0
--@ mybooks|29|current_chapter|INTEGER|0|0|0
--@ mybooks|30|invert_read_direction|INTEGER|0|0|0               +12
--@ mybooks|31|refresh_name|Varchar(255,0)|0|1|0                 +14
--@ mybooks|32|thumbnail_path|Varchar(255,0)|0|""|0              +15
--@ mybooks|33|language|Varchar(5,0)|0|""|0                      +21
--@ mybooks|34|moving_to_cloud|INTEGER|0|0|0                     +22
--@ collections|0|collection_id|INTEGER|0||1
--@ collections|1|user_name|TEXT|1||0
--@ collections|2|collection_name|TEXT|1||0
