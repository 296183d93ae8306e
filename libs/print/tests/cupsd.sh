#!/usr/bin/env bash
# Starts or stops a private CUPS scheduler with one cups-pdf queue for the
# printing tests: cupsd.sh up|down STATE_DIR QUEUE.
# When the scheduler cannot run here, "up" writes the reason to STATE_DIR/skip
# and succeeds, so the tests can report why they skip.
set -u
action=$1 T=$2 Q=$3
export LC_ALL=C LANG=C
skip() { mkdir -p "$T"; echo "$1" > "$T/skip"; exit 0; }

if [ "$action" = up ]; then
  rm -rf "$T"; mkdir -p "$T"
  [ -x /usr/sbin/cupsd ] || skip "cupsd is not installed (package cups)"
  command -v lpadmin >/dev/null || skip "lpadmin is not installed (package cups-client)"
  [ -f /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd ] || skip "the cups-pdf driver is not installed (package printer-driver-cups-pdf)"
  [ -w /etc/cups ] || skip "/etc/cups is not writable, so the cups-pdf queue cannot be configured"
  mkdir -p $T/{etc/ppd,spool/tmp,cache,state,log,out,pdfspool,pdflog}
  chmod 755 $T $T/etc; chmod 1777 $T/out
  printf '%s\n' "ServerRoot $T/etc" "RequestRoot $T/spool" "TempDir $T/spool/tmp" "CacheDir $T/cache" "StateDir $T/state" \
    "AccessLog $T/log/access_log" "ErrorLog $T/log/error_log" "PageLog $T/log/page_log" "SystemGroup root" \
    "FileDevice No" "Printcap $T/printcap" > $T/etc/cups-files.conf
  printf '%s\n' "LogLevel info" "Listen $T/cups.sock" "Browsing No" "WebInterface No" "DefaultAuthType None" \
    "<Location />" "Order allow,deny" "Allow all" "</Location>" "<Policy default>" "<Limit All>" "Order deny,allow" \
    "</Limit>" "</Policy>" > $T/etc/cupsd.conf
  printf '%s\n' "Out $T/out" "AnonDirName $T/out" "Spool $T/pdfspool" "Log $T/pdflog" > /etc/cups/cups-pdf-$Q.conf
  /usr/sbin/cupsd -f -c $T/etc/cupsd.conf -s $T/etc/cups-files.conf > $T/log/cupsd.out 2>&1 &
  echo $! > $T/cupsd.pid
  for i in $(seq 100); do [ -S $T/cups.sock ] && break; sleep 0.1; done
  [ -S $T/cups.sock ] || skip "the private cupsd did not start: $(head -c 300 $T/log/cupsd.out)"
  export CUPS_SERVER=$T/cups.sock
  lpadmin -p $Q -E -v cups-pdf:/$Q -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -o printer-is-shared=false \
    > $T/log/lpadmin.out 2>&1 || skip "lpadmin could not add the queue: $(head -c 300 $T/log/lpadmin.out)"
  lpadmin -d $Q >> $T/log/lpadmin.out 2>&1
  exit 0
fi

if [ "$action" = down ]; then
  if [ -f $T/cupsd.pid ]; then
    pid=$(cat $T/cupsd.pid)
    kill -TERM $pid 2>/dev/null
    for i in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -KILL $pid 2>/dev/null
  fi
  rm -f /etc/cups/cups-pdf-$Q.conf
  exit 0
fi
echo "usage: cupsd.sh up|down STATE_DIR QUEUE" >&2
exit 2
