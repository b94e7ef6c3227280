# Shared by the scripts in this folder: works from the root of the tree, installs what is missing, builds a preset.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# need PACKAGE...: installs those of the Debian packages that are missing.
need() {
    local package missing=() as_root=()
    for package; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    ((EUID == 0)) || as_root=(sudo)
    echo "Installing ${missing[*]}" >&2
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# build PRESET [TARGET...]
build() {
    local preset=$1
    shift
    need g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libmd-dev
    case $preset in
        windows) need g++-mingw-w64-x86-64-posix googletest wine wine64 ;;
        fuzz | coverage) need clang libclang-rt-dev llvm ;;
    esac
    cmake --preset "$preset" --log-level=WARNING >/dev/null
    cmake --build "build/$preset" -- "$@" >&2
}

# Gives Wine a quiet prefix of its own, and keeps its server up between programs until the script ends.
start_wine() {
    export WINEPREFIX=$PWD/build/windows/wine WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
    mkdir -p "$WINEPREFIX"
    wineserver --persistent </dev/null &>/dev/null || true
    trap 'wineserver --kill || true' EXIT
    wine wineboot </dev/null &>/dev/null
}
