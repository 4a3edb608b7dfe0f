#!/usr/bin/env bash
# A private, throw-away PostgreSQL 15 cluster for tests.
#
#   pg-cluster.sh start DIR          makes and starts a cluster in DIR (new or empty) and prints
#                                    its address, postgres://vrntest@127.0.0.1:PORT/postgres
#   pg-cluster.sh stop DIR           stops it (DIR stays; remove it yourself)
#   pg-cluster.sh run [DIR] -- CMD   starts a cluster (in a new temporary folder without DIR),
#                                    runs CMD with VRN_TEST_DATABASE and PGPASSWORD set, stops the
#                                    cluster whatever happens, and exits with CMD's status
#
# The cluster listens on 127.0.0.1 on a free port and on a socket inside DIR. Its one role,
# vrntest, is a superuser with a random password kept in DIR/password (clients take it from
# PGPASSWORD). fsync is off: the data does not outlive the tests. PostgreSQL refuses to run as
# root, so under root the cluster runs as nobody and DIR is handed to it.
set -euo pipefail

bin=${VRN_PG_BIN:-/usr/lib/postgresql/15/bin}
script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
role=vrntest

usage() {
  sed -n '3,9p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

# Runs a PostgreSQL program as the cluster's owner.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

port_is_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start_cluster() {
  local dir=$1
  [ -x "$bin/initdb" ] || { echo "pg-cluster: no PostgreSQL 15 in $bin (scripts/install-deps.sh)" >&2; exit 1; }
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  if [ -n "$(ls -A "$dir")" ]; then
    echo "pg-cluster: $dir is not empty" >&2
    exit 1
  fi
  # A unix socket path is limited to 107 bytes.
  if [ ${#dir} -gt 80 ]; then
    echo "pg-cluster: $dir is too long a path for the cluster's socket" >&2
    exit 1
  fi
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$dir"
    if ! runuser -u nobody -- test -w "$dir"; then
      echo "pg-cluster: nobody cannot reach $dir: every folder above it must be open to others (o+x)" >&2
      exit 1
    fi
  fi
  chmod 700 "$dir"

  local password
  password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  (umask 077; printf '%s\n' "$password" > "$dir/password")
  [ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$dir/password"

  # The cluster's programs change into DIR so that they never read the caller's folder.
  (cd "$dir" && as_owner "$bin/initdb" -D "$dir/data" -U "$role" --pwfile="$dir/password" \
      --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1) || {
    cat "$dir/initdb.log" >&2
    exit 1
  }
  cat >> "$dir/data/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
EOF

  # Another program may take a port between the check and the start: try a few.
  local port
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    port=$((20000 + RANDOM % 40000))
    port_is_free "$port" || continue
    if (cd "$dir" && as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/postgres.log" -o "-p $port" -w -t 60 \
          start >/dev/null); then
      echo "$port" > "$dir/port"
      echo "postgres://$role@127.0.0.1:$port/postgres"
      return 0
    fi
    grep -q "could not bind\|could not create any TCP/IP sockets" "$dir/postgres.log" 2>/dev/null || break
  done
  echo "pg-cluster: the cluster did not start:" >&2
  cat "$dir/postgres.log" >&2 2>/dev/null || true
  stop_cluster "$dir"
  exit 1
}

stop_cluster() {
  local dir=$1
  [ -f "$dir/data/postmaster.pid" ] || return 0
  dir=$(cd "$dir" && pwd)
  (cd "$dir" && as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 30 stop >/dev/null) ||
    (cd "$dir" && as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null)
}

[ $# -ge 1 ] || usage
command=$1
shift
case "$command" in
  start)
    [ $# -eq 1 ] || usage
    start_cluster "$1"
    ;;
  stop)
    [ $# -eq 1 ] || usage
    stop_cluster "$1"
    ;;
  run)
    dir=""
    own_dir=""
    if [ $# -ge 1 ] && [ "$1" != "--" ]; then
      dir=$1
      shift
    fi
    [ $# -ge 2 ] && [ "$1" = "--" ] || usage
    shift
    if [ -z "$dir" ]; then
      dir=$(mktemp -d /tmp/vrn-pg.XXXXXX)
      own_dir=$dir
    fi
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    watcher=""
    trap '[ -z "$watcher" ] || kill "$watcher" 2>/dev/null; stop_cluster "$dir"; [ -z "$own_dir" ] || rm -rf "$own_dir"' EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    url=$(start_cluster "$dir")
    # A run killed outright (a test runner's time-out) runs no trap: a watcher outside its
    # process tree stops the cluster once the run has gone.
    watcher=$( (setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done
                                bash "$2" stop "$3"; [ -z "$4" ] || rm -rf "$4"' \
                  watcher "$$" "$script" "$dir" "$own_dir" </dev/null >/dev/null 2>&1 & echo $!) )
    status=0
    VRN_TEST_DATABASE=$url PGPASSWORD=$(cat "$dir/password") "$@" || status=$?
    exit "$status"
    ;;
  *)
    usage
    ;;
esac
