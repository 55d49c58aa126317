#!/bin/sh
# Installs what the fuzz build needs (clang and its libFuzzer runtime) when a
# trivial fuzz target does not already build. Debian packages; run as root.
set -e
probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
    > "$probe_dir/probe.cpp"
if clang++ -fsanitize=fuzzer,address,undefined "$probe_dir/probe.cpp" -o "$probe_dir/probe" 2>/dev/null; then
    echo "libFuzzer is available."
    exit 0
fi
apt-get update
apt-get install -y clang libclang-rt-14-dev
clang++ -fsanitize=fuzzer,address,undefined "$probe_dir/probe.cpp" -o "$probe_dir/probe"
echo "libFuzzer installed."
