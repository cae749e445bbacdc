#!/bin/bash
# The window's sound outputs with a PulseAudio server of the test's own (one
# sink that plays into nothing, clocked like a sound card): the unit tests
# of SoundOutput, whose PulseAudio cases are skipped without this server,
# and the stream through a restart of its server on the same socket.
#
# usage: pulse_sound_test.sh path/to/kypsnow_window_tests
set -u

readonly tests=$1
readonly skip=77
for tool in pulseaudio pactl; do
  if ! command -v "$tool" >/dev/null; then
    [[ -z ${CI:-} ]] || { echo "FAIL: $tool is not installed"; exit 1; }
    echo "SKIP: $tool is not installed"
    exit $skip
  fi
done

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export LSAN_OPTIONS="suppressions=$here/third_party_leaks.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export TSAN_OPTIONS="suppressions=$here/third_party_races.supp:print_suppressions=0${TSAN_OPTIONS:+:$TSAN_OPTIONS}"

work=$(mktemp -d)
cleanup() {
  [[ -f $work/server.pid ]] && kill "$(cat "$work/server.pid")" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/pulse"
export PULSE_SERVER="unix:$work/pulse/native"

# The server, started (again) on the same socket, its pid in server.pid;
# a script of its own, so that the restart case can run it too.
cat >"$work/start_server.sh" <<END
#!/bin/bash
HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  --use-pid-file=no --disable-shm=yes -L "module-null-sink sink_name=kypsnow_test" \
  -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" >>"$work/pulse.log" 2>&1 &
echo \$! >"$work/server.pid"
for ((i = 0; i < 100; i++)); do
  pactl info >/dev/null 2>&1 && exit 0
  sleep 0.1
done
exit 1
END
# The restart: the server killed outright, away for 1.5 s, then a new one.
cat >"$work/restart_server.sh" <<END
#!/bin/bash
pid=\$(cat "$work/server.pid")
kill -KILL "\$pid"
for ((i = 0; i < 40; i++)); do kill -0 "\$pid" 2>/dev/null || break; sleep 0.05; done
sleep 1.5
exec "$work/start_server.sh"
END
chmod +x "$work/start_server.sh" "$work/restart_server.sh"
"$work/start_server.sh" || { echo "FAIL: the sound server did not start: $(cat "$work/pulse.log")"; exit 1; }

KYPSNOW_TEST_PULSE=1 KYPSNOW_TEST_PULSE_RESTART="$work/restart_server.sh" \
  "$tests" --gtest_filter='*SoundOutput*:PulseRestart*' --gtest_brief=1
