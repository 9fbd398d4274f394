#!/usr/bin/env bash
# A private CUPS scheduler with two cups-pdf queues; "skrimo-pdf" is the default printer.
#
#   cups_queue.sh start DIR   starts cupsd on the socket DIR/cups.sock; the PDFs of a queue
#                             land in DIR/out/QUEUE
#   cups_queue.sh stop DIR    stops that cupsd (by its PID) and removes what start made
#
# Clients reach it with CUPS_SERVER=DIR/cups.sock. The default queue's page is A4 with a
# printable area of 7 x 10.6944 inches (504 x 770 points) whose corner lies 18 points from the
# left and 36 points from the top of the paper, so that positions on the printed page show
# whether they are measured from the printable area. The second queue, "skrimo-pdf-letter",
# prints on US Letter without margins. cupsd needs root.
set -euo pipefail
# The script reads the CUPS tools' answers ("scheduler is running"), which follow the locale.
export LC_ALL=C

action=$1
dir=$(realpath -m "$2")
name="skrimo-test-$(printf '%s' "$dir" | md5sum | cut -c1-12)"

stop() {
    if [ -f "$dir/cupsd.pid" ]; then
        pid=$(cat "$dir/cupsd.pid")
        if kill "$pid" 2>/dev/null; then
            for _ in $(seq 50); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
        fi
    fi
    rm -f "/etc/cups/cups-pdf-$name.conf" "/etc/cups/cups-pdf-$name-letter.conf"
    rm -rf "$dir"
}

start() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "cups_queue.sh: the test scheduler needs root" >&2
        exit 1
    fi
    stop
    mkdir -p "$dir"/{etc/ppd,spool,cache,state,log,tmp,out/skrimo-pdf,out/skrimo-pdf-letter}
    chmod 755 "$dir" "$dir/out"
    chmod 1777 "$dir/tmp" "$dir"/out/*

    cat >"$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
SystemGroup root
Sandboxing Relaxed
CONF
    # The driver's settings for the queue "cups-pdf:/NAME" are /etc/cups/cups-pdf-NAME.conf.
    for queue in skrimo-pdf skrimo-pdf-letter; do
        conf="/etc/cups/cups-pdf-$name${queue#skrimo-pdf}.conf"
        printf 'Out %s\nAnonDirName %s\nLabel 2\n' "$dir/out/$queue" "$dir/out/$queue" >"$conf"
    done
    # The driver's A4 page with margins: left 18, bottom 36, right 595 - 522, top 842 - 806.
    sed -e 's|^\*ImageableArea A4/\(.*\): ".*"|*ImageableArea A4/\1: "18 36 522 806"|' \
        /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd >"$dir/queue.ppd"
    grep -q '^\*ImageableArea A4/.*"18 36 522 806"' "$dir/queue.ppd"

    setsid cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
        </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"

    export CUPS_SERVER="$dir/cups.sock"
    # The commands below see the test scheduler alone: no user's or machine's client settings
    # (lpoptions, client.conf), no default printer from the environment. The tests use the
    # same folders (tests/print/support/print_queue.cpp).
    mkdir -p "$dir/client-home" "$dir/client-etc"
    export HOME="$dir/client-home" CUPS_SERVERROOT="$dir/client-etc"
    unset LPDEST PRINTER
    # On a failure from here on, show what the scheduler said.
    trap 'echo "cups_queue.sh: start failed; scheduler log:" >&2; cat "$dir"/log/* >&2' ERR
    # lpstat -r succeeds either way: read its answer.
    running() { lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; }
    for _ in $(seq 300); do
        running && break
        sleep 0.1
    done
    running
    lpadmin -p skrimo-pdf -E -v "cups-pdf:/$name" -P "$dir/queue.ppd" -o PageSize=A4 2>/dev/null
    lpadmin -p skrimo-pdf-letter -E -v "cups-pdf:/$name-letter" \
        -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -o PageSize=Letter 2>/dev/null
    lpadmin -d skrimo-pdf
    lpstat -d | grep -q skrimo-pdf
}

case "$action" in
start) start ;;
stop) stop ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
