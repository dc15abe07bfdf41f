#!/usr/bin/env bash
# scripts/capture-segments against the real program, GNU parallel, ffmpeg and (for the remote
# path) an sshd of the test's own on 127.0.0.1. The joined capture must decode to the frames
# and the samples of one halvex3 process capturing the same stretch; failing segments, Ctrl-C
# and bad options must end as the script says.
# Usage: capture_segments_test.sh HALVEX3 DATA
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
script="$here/../../scripts/capture-segments"
program="$(realpath -- "$1")"
data="$(realpath -- "$2")"

scratch="$(mktemp -d)"
sshd_pid=""
cleanup() {
    [ -z "$sshd_pid" ] || kill "$sshd_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
passed=0
failed=0
ok() { passed=$((passed + 1)); }
fail() {
    echo "FAIL: $case_name: $*" >&2
    [ ! -f "$scratch/log" ] || sed 's/^/    /' "$scratch/log" >&2
    failed=$((failed + 1))
}

# A short stretch at a coarse step: two segments of about ten frames each.
stretch=(--data "$data" --fps 5 --from 60 --to 64 --size 320x240)

# Decoded video frames and audio samples, one checksum a frame or packet of samples.
decoded() { ffmpeg -v error -i "$1" -map "0:$2" -f framemd5 - | grep -v '^#'; }

single="$scratch/single.mkv"
"$program" --no-dialogs --capture "$single" --crf 0 "${stretch[@]}" >/dev/null 2>&1 ||
    { echo "FAIL: the single-process capture did not run" >&2; exit 1; }
decoded "$single" v >"$scratch/single.video"
decoded "$single" a >"$scratch/single.audio"

# ---- two local jobs: the joined video is the single capture, frame for frame and sample for sample
case_name="two local jobs, lossless .mkv"
joined="$scratch/joined.mkv"
if "$script" --jobs 2 --program "$program" --capture "$joined" --crf 0 "${stretch[@]}" >"$scratch/log" 2>&1; then
    decoded "$joined" v >"$scratch/joined.video"
    decoded "$joined" a >"$scratch/joined.audio"
    if [ ! -s "$scratch/joined.video" ] || ! cmp -s "$scratch/single.video" "$scratch/joined.video"; then
        fail "the video frames differ from the single capture's ($(wc -l <"$scratch/joined.video") and $(wc -l <"$scratch/single.video") frames)"
    elif ! cmp -s "$scratch/single.audio" "$scratch/joined.audio"; then
        fail "the audio differs from the single capture's"
    elif ls -A "$scratch" | grep -q '^\.capture-segments-'; then
        fail "the work folder was left behind after a capture that worked"
    else ok; fi
else
    fail "exit status $?"
fi

# ---- a folder of frames: every frame, numbered as one run numbers them
case_name="two local jobs, PNG folder"
mkdir -p "$scratch/one" "$scratch/many"
"$program" --no-dialogs --capture "$scratch/one/" "${stretch[@]}" >/dev/null 2>&1
if "$script" --jobs 2 --program "$program" --capture "$scratch/many/" "${stretch[@]}" >"$scratch/log" 2>&1; then
    if [ "$(ls "$scratch/one")" != "$(ls "$scratch/many")" ]; then
        fail "the frame files are named differently: $(ls "$scratch/many" | tr '\n' ' ')"
    else
        differing=""
        for f in "$scratch/one"/*.png; do cmp -s "$f" "$scratch/many/$(basename "$f")" || differing+=" $(basename "$f")"; done
        if [ -n "$differing" ]; then fail "frames differ:$differing"; else ok; fi
    fi
else
    fail "exit status $?"
fi

# ---- a segment that fails twice: nothing joined, the segment and its log named, the work kept
case_name="a segment that always fails"
wrapper="$scratch/failing-halvex3"
cat >"$wrapper" <<EOF
#!/bin/sh
# Fails the segment that does not start at 60 s; runs the others.
case " \$* " in *" --from 60 "*) exec "$program" "\$@" ;; esac
echo run >> "$scratch/failing-runs"
echo "halvex3: cannot draw (a failure made by the test)" >&2
exit 3
EOF
chmod +x "$wrapper"
out="$scratch/failed.mkv"
"$script" --jobs 2 --program "$wrapper" --capture "$out" --crf 0 "${stretch[@]}" >"$scratch/log" 2>&1
status=$?
work="$(sed -n 's/.*work folder \(.*\)$/\1/p' "$scratch/log" | head -n 1)"
if [ "$status" -eq 0 ]; then
    fail "exit status 0"
elif [ -e "$out" ]; then
    fail "a joined file appeared"
elif ! grep -q "segment segment-001 failed (run twice); its log: $work/segment-001.log" "$scratch/log"; then
    fail "the message does not name the segment and its log"
elif [ ! -f "$work/segment-001.log" ] || [ ! -f "$work/joblog" ]; then
    fail "the work folder was not kept"
elif [ "$(wc -l <"$scratch/failing-runs")" -ne 2 ]; then
    fail "the segment was run $(wc -l <"$scratch/failing-runs") times, not twice"
else ok; fi

# ---- a segment that fails once: run again, and the capture is whole
case_name="a segment that fails once"
wrapper="$scratch/flaky-halvex3"
cat >"$wrapper" <<EOF
#!/bin/sh
case " \$* " in *" --from 60 "*) ;; *)
  if [ ! -e "$scratch/failed-once" ]; then : > "$scratch/failed-once"; exit 3; fi ;;
esac
exec "$program" "\$@"
EOF
chmod +x "$wrapper"
out="$scratch/flaky.mkv"
if "$script" --jobs 2 --program "$wrapper" --capture "$out" --crf 0 "${stretch[@]}" >"$scratch/log" 2>&1; then
    decoded "$out" v >"$scratch/flaky.video"
    if cmp -s "$scratch/single.video" "$scratch/flaky.video"; then ok; else fail "the video differs from the single capture's"; fi
else
    fail "exit status $?"
fi

# ---- Ctrl-C: every job stops, nothing is joined
case_name="Ctrl-C"
out="$scratch/stopped.mkv"
# With job control on, the script runs in a process group of its own and keeps SIGINT (a
# background command of a script without it would ignore the signal).
set -m
"$script" --jobs 2 --program "$program" --capture "$out" --data "$data" --fps 60 --from 100 --to 120 \
    --size 320x240 >"$scratch/log" 2>&1 &
pid=$!
set +m
# Both jobs running, then Ctrl-C, which the terminal sends to the whole process group.
for _ in $(seq 150); do
    [ "$(pgrep -c -f "halvex3 --no-dialogs --data $data --fps 60" || true)" -ge 2 ] && break
    sleep 0.2
done
sleep 1
kill -INT -- -"$pid"
status=0
for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$pid" 2>/dev/null; then
    fail "still running 30 s after SIGINT"
    kill -KILL -- -"$pid" 2>/dev/null
else
    wait "$pid"
    status=$?
    sleep 0.5
    left="$(pgrep -f "halvex3 --no-dialogs --data $data --fps 60" || true)"
    if [ "$status" -ne 130 ]; then
        fail "exit status $status, not 130"
    elif [ -n "$left" ]; then
        fail "halvex3 processes left running: $left"
        kill $left 2>/dev/null
    elif [ -e "$out" ]; then
        fail "a joined file appeared"
    elif ! grep -q "stopped; nothing was joined" "$scratch/log"; then
        fail "no message that the capture stopped"
    else ok; fi
fi

# ---- bad options
case_name="bad options"
bad=0
while IFS='|' read -r options expected; do
    # shellcheck disable=SC2086
    "$script" $options >"$scratch/log" 2>&1
    status=$?
    if [ "$status" -ne 2 ] || ! grep -q -- "$expected" "$scratch/log"; then
        fail "'$options': status $status, wanted 2 and '$expected'"
        bad=1
    fi
done <<'TABLE'
--capture x.mkv --at 10|--at does not go with a capture in segments
--capture x.mkv --jobs 0|--jobs needs a whole number
--capture x.mkv --from soon|--from needs a show time
--fps 60|--capture OUT is needed
--capture x.mkv --colour red|unknown option --colour
TABLE
[ "$bad" -ne 0 ] || ok

# ---- the many-machines path: GNU parallel over ssh to an sshd of our own on 127.0.0.1
case_name="two segments over ssh"
skip_ssh=""
sshd="$(command -v sshd || echo /usr/sbin/sshd)"
if [ ! -x "$sshd" ] || ! command -v ssh >/dev/null || ! command -v rsync >/dev/null; then
    skip_ssh="sshd, ssh or rsync is not installed"
fi
if [ -z "$skip_ssh" ]; then
    ssh_dir="$scratch/ssh"
    mkdir -p "$ssh_dir"
    ssh-keygen -q -t ed25519 -N '' -f "$ssh_dir/host_key"
    ssh-keygen -q -t ed25519 -N '' -f "$ssh_dir/user_key"
    cp "$ssh_dir/user_key.pub" "$ssh_dir/authorized_keys"
    chmod 600 "$ssh_dir/authorized_keys"
    port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    cat >"$ssh_dir/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $ssh_dir/host_key
PidFile $ssh_dir/sshd.pid
AuthorizedKeysFile $ssh_dir/authorized_keys
AllowUsers $(id -un)
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UsePAM no
StrictModes no
EOF
    cat >"$ssh_dir/ssh_config" <<EOF
Host segments-test
  HostName 127.0.0.1
  Port $port
  User $(id -un)
  IdentityFile $ssh_dir/user_key
  IdentitiesOnly yes
  StrictHostKeyChecking no
  UserKnownHostsFile /dev/null
  BatchMode yes
  LogLevel ERROR
EOF
    # As root, sshd wants its privilege-separation folder.
    [ "$(id -u)" -ne 0 ] || mkdir -p /run/sshd
    "$sshd" -D -e -f "$ssh_dir/sshd_config" 2>"$ssh_dir/sshd.log" &
    sshd_pid=$!
    for _ in $(seq 50); do
        ssh -F "$ssh_dir/ssh_config" segments-test true 2>/dev/null && break
        kill -0 "$sshd_pid" 2>/dev/null || break
        sleep 0.2
    done
    if ! ssh -F "$ssh_dir/ssh_config" segments-test true 2>/dev/null; then
        skip_ssh="sshd did not start or let us in: $(tail -n 2 "$ssh_dir/sshd.log" | tr '\n' ' ')"
    fi
fi
if [ -n "$skip_ssh" ]; then
    echo "SKIPPED: $case_name: $skip_ssh"
    ssh_skipped=1
else
    echo "1/segments-test" >"$scratch/hosts"
    remote="$scratch/remote.mkv"
    if PARALLEL_SSH="ssh -F $ssh_dir/ssh_config" "$script" --hosts "$scratch/hosts" --segments 2 --program "$program" \
        --capture "$remote" --crf 0 "${stretch[@]}" >"$scratch/log" 2>&1; then
        decoded "$remote" v >"$scratch/remote.video"
        decoded "$remote" a >"$scratch/remote.audio"
        if ! cmp -s "$scratch/single.video" "$scratch/remote.video"; then
            fail "the video frames differ from the single capture's"
        elif ! cmp -s "$scratch/single.audio" "$scratch/remote.audio"; then
            fail "the audio differs from the single capture's"
        elif ! grep -q "Accepted publickey" "$ssh_dir/sshd.log"; then
            fail "the segments did not go through sshd"
        else ok; fi
    else
        fail "exit status $?"
    fi
fi

echo "capture-segments: $passed passed, $failed failed"
[ "$failed" -eq 0 ] || exit 1
[ -z "${ssh_skipped:-}" ] || exit 77
exit 0
