# Sourced by the test scripts: a private PulseAudio daemon with a null sink, so that
# playback really runs through the desktop's audio system, headless and as root too.
# start_test_pulse exports PULSE_SERVER; stop_test_pulse ends that daemon only.

start_test_pulse() {
    PULSE_TEST_DIR=$(mktemp -d "${TMPDIR:-/tmp}/drevan-pulse.XXXXXX")
    chmod 700 "$PULSE_TEST_DIR"
    # norewinds=1: without it a new stream stalls about 2 s at its start on the null sink.
    # auth-anonymous=1: the tests run with private homes and so have no cookie.
    if ! XDG_RUNTIME_DIR="$PULSE_TEST_DIR" HOME="$PULSE_TEST_DIR" pulseaudio -n --daemonize=yes \
            --exit-idle-time=-1 --disallow-exit --use-pid-file=yes --log-target=file:"$PULSE_TEST_DIR/log" \
            --load="module-null-sink sink_name=null norewinds=1" \
            --load="module-native-protocol-unix auth-anonymous=1" 2>/dev/null; then
        echo "pulse.sh: the PulseAudio daemon did not start (the real-audio test will say so)" >&2
    fi
    for _ in $(seq 50); do
        [ -S "$PULSE_TEST_DIR/pulse/native" ] && break
        sleep 0.1
    done
    export PULSE_SERVER="unix:$PULSE_TEST_DIR/pulse/native"
}

stop_test_pulse() {
    if [ -n "${PULSE_TEST_DIR:-}" ]; then
        if [ -f "$PULSE_TEST_DIR/pulse/pid" ]; then
            local pid
            pid=$(cat "$PULSE_TEST_DIR/pulse/pid")
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 20); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
        fi
        rm -rf "$PULSE_TEST_DIR"
        PULSE_TEST_DIR=
    fi
}
