#!/usr/bin/env bash
# The printer application's raster jobs beside ippeveprinter + ippevepcl (CUPS's sample IPP
# printer and its PCL command), side by side in one run: 20 letter pages at 300 dpi (a frame, a
# heading, 40 lines of text, a grey box and a grey ramp), rendered by Ghostscript once as grey
# (sgray_8) and once as one bit a dot (black_1) PWG raster; each sent with ipptool to both
# servers in turn, RUNS times, and timed from the request to the job's end (ipptool asks every
# 5 ms); the bytes each printer received. Then the same text as a text job to the application
# alone (ippevepcl takes no text). Both servers print into a file device on this machine.
#
# ippeveprinter does not start without DNS-SD: as root, the script gives it a D-Bus of its own
# and an avahi-daemon on loopback in a mount namespace of its own (the machine's own D-Bus and
# Avahi are not touched); without root only the application is timed.
# Usage: bench/app.sh [RUNS]   (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
scripts/deps.sh ghostscript cups-ipp-utils avahi-daemon dbus
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target glyphprint-app glyphlp fontset >/dev/null

w=$PWD/build/appbench
rm -rf "$w" && mkdir -p "$w/app" "$w/appout" "$w/eveout" "$w/evespool"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait' EXIT

# The pages.
cat >"$w/pages.ps" <<'EOF'
%!PS
<< /PageSize [612 792] >> setpagedevice
1 1 20 {
  /p exch def
  2 setlinewidth 54 54 504 684 rectstroke
  /Helvetica-Bold findfont 18 scalefont setfont
  72 700 moveto (Page ) show p 3 string cvs show
  /Times-Roman findfont 11 scalefont setfont
  0 1 39 { /i exch def 72 670 i 13 mul sub moveto
    (The quick brown fox jumps over the lazy dog; line ) show i 3 string cvs show
    ( of page ) show p 3 string cvs show } for
  0.5 setgray 360 120 144 144 rectfill
  0 1 99 { /k exch def k 100 div setgray 72 k 2.7 mul add 80 2.7 30 rectfill } for
  0 setgray
  showpage
} for
EOF
gs -q -dNOPAUSE -dBATCH -sDEVICE=pwgraster -r300 -dcupsColorSpace=18 -dcupsBitsPerColor=8 \
  -sOutputFile="$w/grey.pwg" "$w/pages.ps" >"$w/gs.log" 2>&1
gs -q -dNOPAUSE -dBATCH -sDEVICE=pwgraster -r300 -dcupsColorSpace=3 -dcupsBitsPerColor=1 \
  -sOutputFile="$w/black.pwg" "$w/pages.ps" >>"$w/gs.log" 2>&1
for i in $(seq 1 20); do
  for j in $(seq 1 40); do echo "The quick brown fox jumps over the lazy dog; line $j of page $i"; done
  printf '\f'
done >"$w/text.txt"

# Print-Job, then Get-Job-Attributes until the job has ended.
cat >"$w/print.test" <<'EOF'
{
  NAME "Print"
  OPERATION Print-Job
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR name requesting-user-name $user
  ATTR name job-name bench
  ATTR mimeMediaType document-format $format
  FILE $filename
  STATUS successful-ok
  EXPECT job-id OF-TYPE integer
}
{
  NAME "Wait"
  OPERATION Get-Job-Attributes
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR integer job-id $job-id
  ATTR name requesting-user-name $user
  STATUS successful-ok
  EXPECT job-state WITH-VALUE >8 REPEAT-NO-MATCH REPEAT-LIMIT 100000
  DELAY 0.005
}
EOF

freeport() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
waitport() { for _ in $(seq 1 200); do (echo >"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0; sleep 0.05; done; return 1; }

appport=$(freeport)
build/glyphprint-app server -o state-directory="$w/app" -o listen-hostname=localhost \
  -o server-port="$appport" -o dnssd=off -o tls=off -o log-level=warn -o auth=owner \
  -o fonts="$PWD/build/fontset" -o file-directory="$w" >"$w/app.log" 2>&1 &
pids+=($!)
waitport "$appport"
build/glyphprint-app add -u "ipp://localhost:$appport" -d laser -m laser-300 -v "file://$w/appout" >/dev/null
appuri="ipp://localhost:$appport/ipp/print/laser"

eveuri=
if [ "$(id -u)" -eq 0 ]; then
  cat >"$w/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$w/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <allow user="*"/>
  </policy>
</busconfig>
EOF
  printf '[server]\nuse-ipv6=no\nallow-interfaces=lo\n[publish]\npublish-addresses=no\npublish-workstation=no\npublish-hinfo=no\n' >"$w/avahi.conf"
  dbus-daemon --config-file="$w/bus.conf" --nofork >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do [ -S "$w/bus" ] && break; sleep 0.05; done
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$w/bus"
  unshare -m sh -c "mkdir -p /run/avahi-daemon && mount -t tmpfs tmpfs /run/avahi-daemon &&
    exec avahi-daemon --no-drop-root --no-chroot --no-rlimits -f '$w/avahi.conf'" >"$w/avahi.log" 2>&1 &
  pids+=($!)
  sleep 1
  eveport=$(freeport)
  ippeveprinter -p "$eveport" -n localhost -r off -c "$(command -v ippevepcl || echo /usr/sbin/ippevepcl)" \
    -F application/vnd.hp-pcl -f image/pwg-raster,image/urf -D "file://$w/eveout" \
    -d "$w/evespool" -s 60 bench >"$w/eve.log" 2>&1 &
  pids+=($!)
  waitport "$eveport" && eveuri="ipp://localhost:$eveport/ipp/print"
fi
[ -n "$eveuri" ] || echo "ippeveprinter not run (needs root and avahi-daemon): the application alone"

# Seconds of one job (request to end) and the bytes its printer received.
job() {  # URI OUTDIR FILE FORMAT
  rm -f "$2"/*
  local t0 t1
  t0=$(date +%s%N)
  ipptool -T 120 -f "$3" -d format="$4" -t "$1" "$w/print.test" >/dev/null
  t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000000 )) $(cat "$2"/* | wc -c)"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
printf '%-14s %24s %24s %8s %8s\n' "job" "glyphprint-app ms (bytes)" "ippeveprinter ms (bytes)" "time" "bytes"
for doc in grey black; do
  a=() e=() abytes=0 ebytes=0
  for _ in $(seq 1 "$runs"); do
    read -r ms bytes < <(job "$appuri" "$w/appout" "$w/$doc.pwg" image/pwg-raster)
    a+=("$ms") abytes=$bytes
    if [ -n "$eveuri" ]; then
      read -r ms bytes < <(job "$eveuri" "$w/eveout" "$w/$doc.pwg" image/pwg-raster)
      e+=("$ms") ebytes=$bytes
    fi
  done
  am=$(printf '%s\n' "${a[@]}" | median)
  if [ -n "$eveuri" ]; then
    em=$(printf '%s\n' "${e[@]}" | median)
    printf '%-14s %14s (%8s) %14s (%8s) %7sx %7s%%\n' "20 p $doc" "$am" "$abytes" "$em" "$ebytes" \
      "$(awk -v a="$am" -v e="$em" 'BEGIN { printf "%.1f", e / a }')" \
      "$(awk -v a="$abytes" -v e="$ebytes" 'BEGIN { printf "%.0f", 100 * a / e }')"
  else
    printf '%-14s %14s (%8s)\n' "20 p $doc" "$am" "$abytes"
  fi
done
t=()
for _ in $(seq 1 "$runs"); do
  read -r ms bytes < <(job "$appuri" "$w/appout" "$w/text.txt" text/plain)
  t+=("$ms") tbytes=$bytes
done
printf '%-14s %14s (%8s) %24s\n' "20 p text" "$(printf '%s\n' "${t[@]}" | median)" "$tbytes" "(takes no text)"
echo "(medians of $runs runs; time: ippeveprinter's / the application's; bytes: the application's share of ippeveprinter's)"
