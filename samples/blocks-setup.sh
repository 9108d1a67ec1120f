#!/usr/bin/env bash
# Lays out the demo host folder for the blocks demo and prints nothing (a
# demo line runs it inside $(...)): the block folder userdata\block\ that
# every host installation has, and a small stock information file
# data\SH\STKINFO70.DAT (count at byte 8, 320-byte records from byte 17574,
# the code first, the label byte at 271).
set -euo pipefail
dir=${HOST_DIR:?HOST_DIR names the demo host folder}
mkdir -p "$dir/userdata/block" "$dir/data/SH"
perl -e '
  my @recs = @ARGV;
  my $head = "\0" x 17574;
  substr($head, 8, 4) = pack("l<", scalar @recs);
  print $head;
  for (@recs) {
    my ($code, $label) = split /,/;
    my $r = pack("Z16", $code) . ("\x20" x 304);
    substr($r, 271, 1) = pack("c", $label);
    print $r;
  }' 600000,5 600036,-1 601988,12 600000,99 >"$dir/data/SH/STKINFO70.DAT"
