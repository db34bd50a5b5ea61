#!/usr/bin/env bash
# A server that stops answering during a store, on the real window: the window goes on painting
# (a resize is drawn as it is once all is well), Esc gives the store up at once with a box that
# says what became of it, and once the server answers again the same record is stored once.
# Arguments: the program, the demo-database maker, the directory for artifacts, the caption
# drawer, the program with a budget of the test's, the same on a server.
if [[ -z ${TF_PG_CONNINFO:-} ]]; then
  exec bash "$(dirname "$0")/../pg/with_server.sh" bash "$0" "$@"
fi
source "$(dirname "$0")/e2e_common.sh"
exe=$6
server_from_env
q "DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public;
  CREATE TABLE \"資料表1\" (id serial PRIMARY KEY, ab varchar(50), cf text);
  INSERT INTO \"資料表1\" (ab, cf) VALUES ('a1', 'c1'), ('a2', 'c2'), ('a3', 'c3');
  CREATE TABLE stores (id int);
  CREATE FUNCTION counted() RETURNS trigger LANGUAGE plpgsql AS
    'BEGIN INSERT INTO stores VALUES (NEW.id); RETURN NULL; END';
  CREATE TRIGGER counted AFTER UPDATE ON \"資料表1\" FOR EACH ROW EXECUTE FUNCTION counted();"

xsession_start
start_program
xdotool windowactivate --sync "$id"
xdotool windowsize --sync "$id" 500 300
# pixel X Y: the colour on the screen at X, Y of the window's inside.
pixel() {
  local x y
  eval "$(xdotool getwindowgeometry --shell "$id")"
  x=$((X + $1)) y=$((Y + $2))
  import -window root -crop "1x1+$x+$y" txt:- | tail -1 | awk '{ print $3 }'
}
backends() { q "SELECT pid FROM pg_stat_activity WHERE application_name = 'tableform'"; }
stopped=()
resume() { local pid; for pid in "${stopped[@]}"; do kill -CONT "$pid" 2>/dev/null || true; done; }
trap 'resume; e2e_cleanup' EXIT

# Edit1, Edit2, update, then the grid; the first record's ab.
xdotool key --delay 60 Tab Tab Tab ctrl+Home Home Right
xdotool type --delay 60 "mine"
mapfile -t stopped < <(backends)
((${#stopped[@]} > 0)) || fail "no session of the program on the server"
for pid in "${stopped[@]}"; do kill -STOP "$pid"; done
xdotool key --delay 60 Down
sleep 1
xdotool windowsize "$id" 900 600
sleep 1
during=$(pixel 880 580)
import -window root "$artifacts/server_stalled_during.png"
titles | grep -qx tableform && fail "a box came up before the store was given up"

# Esc gives the store up: the server, stopped, cannot confirm the cancel; the box comes in
# about two seconds, long before the fifteen of the answer timeout.
start=$(date +%s)
xdotool key --delay 60 Escape
answer_box 8 "the store given up"
(($(date +%s) - start < 8)) || fail "giving the store up took $(($(date +%s) - start)) s"
# The stopped session takes the store up once it runs again, as the cancel came while it sat
# idle; whether it did is for the program to find out.
resume

# All is well again: the window painted as it is now, and the record, still pending, stored.
xdotool windowsize --sync "$id" 500 300
xdotool windowsize --sync "$id" 900 600
sleep 1
after=$(pixel 880 580)
[[ -n $during && $during == "$after" ]] ||
  fail "the window was not painted during the wait: $during there, $after once all is well"
xdotool key --delay 60 Down
for _ in $(seq 1 50); do
  [[ $(q "SELECT ab FROM \"資料表1\" WHERE id = 1") == mine ]] && break
  sleep 0.1
done
[[ $(q "SELECT ab FROM \"資料表1\" WHERE id = 1") == mine ]] || fail "the record was not stored"
titles | grep -qx tableform && fail "a box came up on the store after the server came back"
[[ $(q "SELECT count(*) FROM \"資料表1\"") == 3 ]] || fail "records were added"
[[ $(q "SELECT count(*) FROM stores") == 1 ]] || fail "stored $(q "SELECT count(*) FROM stores") times"
close_form1 "after the stalled server"
echo "ok: the window paints during a stalled store, Esc gives it up, and it is stored later"
