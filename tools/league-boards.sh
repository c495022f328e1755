# Sourced by the league's picture scripts: four boards of a league (the hub 21:1/100 and
# the members b, c and d) in $work, set up with real varnleague runs ($build/varnleague):
# keys, each board's standings sent in November and December, the packets moved from
# outbound to inbound as the mailer would move them, the hub closing November and making
# December's table, and board b (Night Owl) taking it. Before it is sourced the script
# sets work and build; it may set night_owl_december (the names and scores of b's
# December) and define before_receive (run before b takes the table).
league="$build/varnleague"
[ -n "${night_owl_december+x}" ] ||
  night_owl_december=("Moonlight Ann" 12480 "Gus Grimm" 7310 "Pixel Pete" 2290 "Lady Lurk" 940)
declare -F before_receive >/dev/null || before_receive() { :; }

board() {  # board NAME ADDRESS "BOARD NAME"
  mkdir -p "$work/$1/door" "$work/$1/outb" "$work/$1/inb"
  printf 'League Pyramid League\nAddress %s\nBoard %s\nHub 21:1/100\nOutbound %s\nInbound %s\n' \
    "$2" "$3" "$work/$1/outb" "$work/$1/inb" >"$work/$1/door/VARNLEAG.CFG"
  (cd "$work/$1/door" && "$league" keygen >/dev/null)
}
scores() {  # scores NAME DATE "NAME" SCORE ...
  local dir=$work/$1/door date=$2
  shift 2
  : >"$dir/VARN.SCR"
  while [ $# -gt 0 ]; do
    printf '"%s"\r\n"%s"\r\n%s\r\n' "$date" "$1" "$2" >>"$dir/VARN.SCR"
    shift 2
  done
}
at() { VARNOK_TEST_CLOCK="$1" "${@:2}" >/dev/null; }
mail_to_hub() { for m in b c d; do mv "$work/$m/outb/"*.vls "$work/hub/inb/" 2>/dev/null || true; rm -f "$work/$m/outb/"*.flo; done; }

board hub 21:1/100 "Pyramid Hub"
board b 21:1/101 "Night Owl"
board c 21:1/102 "Dragon's Lair"
board d 21:1/103 "The Cellar"
for m in b c d; do
  grep varnok-public-key "$work/$m/door/VARNLEAG.PUB" |
    sed "s|^varnok-public-key |$(grep '^Address' "$work/$m/door/VARNLEAG.CFG" | cut -d' ' -f2) |" \
    >>"$work/hub/door/VARNLEAG.MEM"
  cp "$work/hub/door/VARNLEAG.PUB" "$work/$m/door/VARNHUB.PUB"
done

# November: the month the league's last winner comes from.
scores b 11-28-2026 "Moonlight Ann" 14210 "Gus Grimm" 6040
scores c 11-29-2026 "Red Baron" 18760 "Kestrel" 8830
scores d 11-27-2026 "Old Tom" 9120
scores hub 11-29-2026 "SysOp" 3050
for m in b c d; do (cd "$work/$m/door" && at "2026-11-29 23:00:00" "$league" send); done
mail_to_hub
(cd "$work/hub/door" && at "2026-11-29 23:30:00" "$league" hub)
# December so far.
scores b 12-21-2026 "${night_owl_december[@]}"
scores c 12-22-2026 "Kestrel" 15370 "Red Baron" 11050 "Vortex" 4410 "Quiet Bob" 1200
scores d 12-20-2026 "Old Tom" 9860 "Moss" 6120 "Zed Zero" 3340
scores hub 12-22-2026 "Hub Master" 8710 "Night Shift" 5230
for m in b c d; do (cd "$work/$m/door" && at "2026-12-22 19:00:00" "$league" send); done
mail_to_hub
(cd "$work/hub/door" && at "2026-12-22 19:30:00" "$league" hub)
mv "$work/hub/outb/"*-21-1-101-*.vlt "$work/b/inb/"
before_receive
(cd "$work/b/door" && at "2026-12-22 20:05:00" "$league" receive)
