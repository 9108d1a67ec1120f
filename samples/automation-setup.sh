#!/usr/bin/env bash
# Writes a small alert file of the host, userdata\self\ALERT.DAT, into the
# demo host folder ($HOST_DIR) and prints nothing (a demo line runs it
# inside $(...)): a header word, 2 alert kinds of 146 bytes (the name at
# byte 4), the word after the kind table, then 52-byte alerts: the security
# in 16 bytes, the time (seconds since 1970, UTC), 8 bytes, the kind name in
# 24 bytes.
set -euo pipefail
dir=${HOST_DIR:?HOST_DIR names the demo host folder}
mkdir -p "$dir/userdata/self"
# Beijing time 2024-04-22 09:30 is 01:30 UTC.
t0=$(date -u -d '2024-04-22 01:30' +%s)
perl -e '
  my ($t0, @alerts) = @ARGV;
  my @kinds = ("\xcd\xbb\xc6\xc6", "\xb7\xc5\xc1\xbf");  # 突破, 放量 in GBK
  print pack("L< L<", 0x20120601, scalar @kinds);
  print pack("a4 a24 a118", "\x01\x00\x00\x00", $_, "") for @kinds;
  print pack("L<", 0);
  for (@alerts) {
    my ($sec, $minute, $kind) = split /,/;
    $kind = $kinds[$kind] if $kind =~ /^\d$/;
    print pack("a16 l< a8 a24", $sec, $t0 + 60 * $minute, "", $kind);
  }' "$t0" \
  SH600000,3,1 SH600000,11,0 SZ600036,12,0 SH600036,15,1 SH600000,22,other SH600000,60,0 \
  >"$dir/userdata/self/ALERT.DAT"
# 600000: 09:33 放量, 09:41 突破, 09:52 a kind not in the table, 10:30
# (beyond the 30 bars); 600036: 09:45 放量 (the SZ600036 record is another
# security's key).
