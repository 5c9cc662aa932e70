#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a user who only wants to run or install the kit meets:
# - scripts/run.sh asks apt-get for no development tool beyond what the build needs, asks for
#   nothing (and no sudo) when that is installed, and builds both programs in a release build
#   of its own, not the tests' build/, without treating warnings as errors;
# - scripts/web.sh asks apt-get only for what building the page needs, and npm for the page's
#   own packages, not the tests' (nor runs the tests' checks);
# - a build configured as the README installs it (a plain configure) builds no tests, so needs
#   no test framework, and compiles without -Werror; the project's own test command's build
#   with it.
# Package tools, sudo and cmake are stand-ins on PATH that record their calls.
# Usage: user_build_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1

source "$(dirname "$0")/check.sh"

# Stand-ins: dpkg-query reports the packages named in $work/installed as installed (all when it
# holds "all"), id reports an ordinary user, and the others log their arguments.
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STANDIN'
#!/usr/bin/env bash
package=${*: -1}
grep -qxF -e all -e "$package" "$STANDIN_DIR/installed" || exit 1
printf 'install ok installed'
STANDIN
printf '#!/usr/bin/env bash\necho 1000\n' >"$work/bin/id"
for tool in sudo apt-get cmake emcmake em++ npm clang-tidy; do
  printf '#!/usr/bin/env bash\necho "%s $*" >>"$STANDIN_DIR/calls"\n' "$tool" >"$work/bin/$tool"
done
chmod +x "$work/bin"/*
export STANDIN_DIR=$work

# Runs scripts/run.sh in an empty directory with the stand-ins; the workbench it would start at
# the end is not there, since cmake only logged its calls.
run_script() {
  : >"$work/calls"
  mkdir -p "$work/run"
  (cd "$work/run" && PATH="$work/bin:$PATH" "$source_dir/scripts/run.sh" </dev/null >/dev/null 2>&1)
}

# Nothing installed: what run.sh asks apt-get for.
echo none >"$work/installed"
run_script
asked=$(sed -n 's/^\(sudo \)\{0,1\}apt-get install -y -qq //p' "$work/calls" | tr ' ' '\n' | sort)
[ -n "$asked" ] || fail "run.sh installed nothing when nothing was there: $(cat "$work/calls")"
for needed in cmake libhpdf-dev libncurses-dev pkg-config fonts-dejavu-core; do
  grep -qxF "$needed" <<<"$asked" || fail "run.sh does not install $needed"
done
for tool in clang clang-tidy clang-format googletest libgtest-dev libvterm-dev faketime tmux \
    poppler-utils lintian git emscripten chromium npm; do
  grep -qxF "$tool" <<<"$asked" && fail "run.sh installs $tool, which only the tests need"
done
grep -q '^sudo apt-get install' "$work/calls" || fail "run.sh installs without sudo as a user"

# The build's packages installed: no sudo, no apt-get; a release build in build-release/.
echo "$asked" >"$work/installed"
run_script
grep -qE '^(sudo|apt-get)' "$work/calls" && fail "run.sh asks for: $(grep -E '^(sudo|apt-get)' "$work/calls")"
configure=$(grep '^cmake -S' "$work/calls")
[[ "$configure" == *" -B $source_dir/build-release "* ]] ||
  fail "run.sh does not build in build-release/: $configure"
[[ "$configure" == *"-DCMAKE_BUILD_TYPE=Release"* ]] || fail "run.sh's build is no release: $configure"
[[ "$configure" == *"-DKIT_TESTS=OFF"* ]] || fail "run.sh builds the tests: $configure"
[[ "$configure" == *"KIT_WERROR=ON"* ]] && fail "run.sh treats warnings as errors: $configure"
build=$(grep '^cmake --build' "$work/calls")
for program in KOVADRIN VENTRIK; do
  [[ "$build" =~ --target(\ [A-Za-z_]+)*\ $program( |$) ]] || fail "run.sh does not build $program: $build"
done

# scripts/web.sh, nothing installed, in a copy of the scripts and the page's package files (its
# build is only logged, so it stops where it would copy the page).
mkdir -p "$work/web-tree/web"
cp -r "$source_dir/scripts" "$work/web-tree/"
cp "$source_dir/web/package.json" "$source_dir/web/package-lock.json" "$work/web-tree/web/"
echo none >"$work/installed"
: >"$work/calls"
PATH="$work/bin:$PATH" "$work/web-tree/scripts/web.sh" </dev/null >/dev/null 2>&1
asked=$(sed -n 's/^\(sudo \)\{0,1\}apt-get install -y -qq //p' "$work/calls" | tr ' ' '\n' | sort)
for needed in emscripten cmake make fonts-dejavu-core; do
  grep -qxF "$needed" <<<"$asked" || fail "web.sh does not install $needed"
done
for tool in chromium firefox-esr qemu-user g++-aarch64-linux-gnu lintian clang-tidy clang \
    libgtest-dev googletest libvterm-dev faketime tmux poppler-utils libhpdf-dev; do
  grep -qxF "$tool" <<<"$asked" && fail "web.sh installs $tool, which only the tests need"
done
grep -q '^npm ci --omit=dev ' "$work/calls" ||
  fail "web.sh installs the page's packages with the tests': $(grep '^npm' "$work/calls")"
grep -q '^clang-tidy' "$work/calls" && fail "web.sh runs the naming check, which only the tests need"
grep -q '^emcmake cmake ' "$work/calls" || fail "web.sh does not build the page: $(cat "$work/calls")"

# The compile commands of a build configured as a user's and as the test command's.
flags_of() {
  local dir=$work/configure-$1
  shift
  cmake -S "$source_dir" -B "$dir" "$@" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; return 1; }
  cat "$dir/compile_commands.json"
}
user_flags=$(flags_of user) || fail "a user's build does not configure"
grep -qx 'KIT_TESTS:BOOL=OFF' "$work/configure-user/CMakeCache.txt" ||
  fail "a plain configure builds the tests: $(grep '^KIT_TESTS' "$work/configure-user/CMakeCache.txt")"
grep -q -- ' -Wall ' <<<"$user_flags" || fail "a user's build shows no warnings"
grep -q -- '-Werror' <<<"$user_flags" && fail "a user's build treats warnings as errors"
test_flags=$(flags_of test -DKIT_TESTS=OFF -DKIT_WERROR=ON) || fail "the test command's build does not configure"
grep -q -- ' -Werror ' <<<"$test_flags" || fail "the test command's build lets warnings pass"

[ "$failures" -eq 0 ]
