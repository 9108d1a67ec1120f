#!/usr/bin/env bash
# Lays out the demo host folder for the quote export demo and prints nothing
# (a demo line runs it inside $(...)): VORNEX.ini, in GBK, names the folder
# mt4\ as MT4_PATH and, under [数据库], an ODBC connection string to a SQLite
# file that holds the tables 日线数据, stkcode and day.
set -euo pipefail
dir=${HOST_DIR:?HOST_DIR names the demo host folder}
mkdir -p "$dir/mt4"
db=$dir/quotes.db
rm -f "$db"
cols="mOpen, mHigh, mLow, mClose, mAmount, mVolume, Code, mDate"
sqlite3 "$db" "CREATE TABLE 日线数据 ($cols); CREATE TABLE stkcode ($cols);
               CREATE TABLE day (code, mDate);"
win="Z:$(printf '%s' "$dir" | tr / '\\')"
printf '[路径]\r\nMT4_PATH=%s\\mt4\\\r\n[数据库]\r\nODBC=Driver={SQLite3};Database=%s\r\n' \
  "$win" "$db" | iconv -f UTF-8 -t GBK > "$dir/VORNEX.ini"
