#!/usr/bin/env bash
# with_server.sh COMMAND [ARG...]: runs COMMAND against a throwaway PostgreSQL 15 cluster of its
# own. The cluster is made in a temporary folder, listens on a Unix socket in that folder and on
# 127.0.0.1 only, and is stopped and removed when COMMAND ends, also when it fails.
#
# COMMAND finds the server through the environment:
#   TF_PG_CONNINFO   "host=<folder> port=<port> user=tf dbname=postgres" (a superuser, no password)
#   TF_PG_TCP        the same over 127.0.0.1
#   TF_PG_PWUSER     a role that must give a password (tf_pw, password "tf secret") on every
#                    connection; the command creates the role itself if it needs it
# Exits with 77 (CTest's "skipped") when no server can be started here, saying why.
set -uo pipefail
bindir=${TF_PG_BINDIR:-/usr/lib/postgresql/15/bin}

skip() {
    echo "SKIPPED: no PostgreSQL server for the tests: $*" >&2
    exit 77
}

[[ -x $bindir/initdb && -x $bindir/pg_ctl ]] ||
    skip "$bindir/initdb not found (Debian package postgresql-15)"

dir=$(mktemp -d "${TMPDIR:-/tmp}/tf-pg.XXXXXX") || skip "cannot make a temporary folder"
as_server=()
if [[ $(id -u) -eq 0 ]]; then
    # The server refuses to run as root.
    id postgres >/dev/null 2>&1 || skip "running as root, and there is no user postgres"
    chown postgres "$dir"
    as_server=(runuser -u postgres --)
fi

started=0
cleanup() {
    if ((started)); then
        "${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 ||
            "${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"${as_server[@]}" "$bindir/initdb" -D "$dir/data" -A trust -U tf -E UTF8 --locale=C.UTF-8 \
    >"$dir/initdb.log" 2>&1 || skip "initdb failed: $(tail -n 3 "$dir/initdb.log")"

# The password role: checked before the rules that trust everyone else.
hba="$dir/data/pg_hba.conf"
{
    echo "local all tf_pw scram-sha-256"
    echo "host all tf_pw 127.0.0.1/32 scram-sha-256"
    cat "$hba"
} >"$hba.new" && mv "$hba.new" "$hba"
[[ -z ${as_server[*]} ]] || chown postgres "$hba"

# A free port: try a few at random; the server says when one is taken.
for attempt in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 30000))
    if "${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-k $dir -c listen_addresses=127.0.0.1 -p $port" start >/dev/null 2>&1; then
        started=1
        break
    fi
done
((started)) || skip "the server did not start: $(tail -n 3 "$dir/server.log" 2>/dev/null)"

# libpq's own environment (PGHOST, PGTZ, PGOPTIONS, PGPASSWORD ...) would change what the
# tests connect to and see; they set what they need themselves.
for name in $(compgen -e); do
    [[ $name == PG* ]] && unset "$name"
done
export TF_PG_CONNINFO="host=$dir port=$port user=tf dbname=postgres"
export TF_PG_TCP="host=127.0.0.1 port=$port user=tf dbname=postgres"
export TF_PG_PWUSER=tf_pw
export TF_PG_DIR="$dir"
"$@"
