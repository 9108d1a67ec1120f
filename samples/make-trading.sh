#!/usr/bin/env bash
# Writes the trading samples into a host folder (argument 1, default
# $HOST_DIR): the investment account USERDATA\SELF\账户1.inv and the trade
# log 7.dat (GBK text), as the host and a trader would have them. The demo
# calls it from its first trading line; it prints nothing.
set -euo pipefail
dir=${1:-$HOST_DIR}
mkdir -p "$dir/USERDATA/SELF"

# Account file: a 520-byte header, then 44-byte entries: 2 bytes, the code
# in 10 bytes, kind, time (seconds since 1970, UTC), price, amount, rate.
# Times are Beijing times less 8 hours.
perl -e '
  print "\0" x 520;
  for (@ARGV) {
    my ($code, $kind, $t, $price, $amount, $rate) = split /,/;
    print pack("x2 a10 l< l< d< d< d<", $code, $kind, $t, $price, $amount, $rate);
  }' \
  600000,2,1713232800,7.90,7900,0.0003 \
  600036,2,1713321000,30.10,6020,0.0003 \
  600000,3,1713420000,7.60,7600,-0.0013 \
  600000,2,1713491400,7.62,3810,0.0003 \
  600000,2,1713749580,7.75,1550,0 \
  600000,3,1713750060,7.80,1560,0 \
  600000,2,1713750720,7.70,770,0 \
  > "$dir/USERDATA/SELF/账户1.inv"
# 04-16 10:00, 04-17 10:30 (another security), 04-18 14:00, 04-19 09:50,
# 04-22 09:33, 09:41 and 09:52 (Beijing time).

# Trade log: a header, then date, action, price, quantity, code.
sed 's/$/\r/' <<'LOG' | iconv -f UTF-8 -t GBK > "$dir/7.dat"
时间,动作,价格,数量,代码
2024-04-16,开多,7.90,1000,600000
2024-04-17,开多,30.10,200,600036
2024-04-18,平多,7.60,1000,600000
2024-04-19,开空,7.62,500,6000001
2024-04-19,开空,7.62,500,600000
2024-04-22 14:55,平空,7.70,500,600000
LOG
