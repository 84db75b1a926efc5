#!/usr/bin/env bash
# Checks, without the network, how tools/windows-deps.sh finds source packages: the deb-src entries
# it derives from the machine's sources, one-line and deb822, and that apt reads them from a private
# folder given with -o options while the machine's files stay as they were.
# Usage: windows-deps-test.sh PATH/TO/windows-deps.sh
set -euo pipefail
script=$(realpath "$1")
source "$script"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

expectSame()    # what, expected file, actual file
{
    if ! diff -u "$2" "$3"; then
        echo "FAILED: $1" >&2
        failures=$((failures + 1))
    fi
}

expect()    # what, command...
{
    local what=$1
    shift
    if ! "$@"; then
        echo "FAILED: $what" >&2
        failures=$((failures + 1))
    fi
}

# A machine with both formats, comments, options, a disc, a disabled stanza and files apt ignores.
etc="$tmp/etc/apt"
mkdir -p "$etc/sources.list.d"
cat > "$etc/sources.list" <<'EOF'
# the main archive, through a local mirror
deb http://mirror.internal/debian bookworm main contrib   # trailing comment
deb-src http://mirror.internal/debian bookworm main contrib
deb   [arch=amd64 signed-by=/usr/share/keyrings/local.gpg]   http://mirror.internal/debian-security   bookworm-security main
deb cdrom:[Debian GNU/Linux 12 _Bookworm_ - Official amd64 DVD Binary-1]/ bookworm contrib main
  deb http://proxy.internal:3142/debian bookworm-updates main
debian-not-a-type http://nowhere/ x y
EOF
cat > "$etc/sources.list.d/vendor.list" <<'EOF'
deb [ signed-by=/etc/apt/keyrings/vendor.asc ] https://vendor.example/apt stable main
EOF
cat > "$etc/sources.list.d/debian.sources" <<'EOF'
Types: deb
# http://snapshot.debian.org/archive/debian/20250520T000000Z
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

types: deb deb-src
uris: http://mirror.internal/extra
suites: bookworm
components: main non-free
signed-by:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBFxZ
 -----END PGP PUBLIC KEY BLOCK-----
   
Types: deb
URIs: http://off.example/debian
Suites: bookworm
Components: main
Enabled: no
EOF
cat > "$etc/sources.list.d/other.sources" <<'EOF'
Types: deb-src
URIs: http://sources.internal/debian
Suites: bookworm
Components: main
EOF
echo "deb http://ignored.example/debian bookworm main" > "$etc/sources.list.d/old.list.disabled"
cp -a "$etc" "$tmp/etc-before"

cat > "$tmp/expected.list" <<'EOF'
deb-src http://mirror.internal/debian bookworm main contrib
deb-src [arch=amd64 signed-by=/usr/share/keyrings/local.gpg] http://mirror.internal/debian-security bookworm-security main
deb-src http://proxy.internal:3142/debian bookworm-updates main
deb-src [ signed-by=/etc/apt/keyrings/vendor.asc ] https://vendor.example/apt stable main
EOF
cat > "$tmp/expected.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
uris: http://mirror.internal/extra
suites: bookworm
components: main non-free
signed-by:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBFxZ
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb-src
URIs: http://sources.internal/debian
Suites: bookworm
Components: main
EOF

deriveSourceEntries "$etc/sources.list" "$etc/sources.list.d/" "$tmp/derived"
expectSame "one-line entries" "$tmp/expected.list" "$tmp/derived/sources.list"
expectSame "deb822 stanzas" "$tmp/expected.sources" "$tmp/derived/sources.list.d/machine.sources"

# Only one of the two formats, or none: nothing of the other is made up.
mkdir -p "$tmp/none"
deriveSourceEntries "$tmp/none/sources.list" "$tmp/none" "$tmp/derived-none"
expect "no entries from no sources" test ! -s "$tmp/derived-none/sources.list"
expect "no deb822 file from no sources" test ! -e "$tmp/derived-none/sources.list.d/machine.sources"
deriveSourceEntries "$etc/sources.list" "" "$tmp/derived-list-only"
expect "the list file alone" test "$(wc -l < "$tmp/derived-list-only/sources.list")" -eq 3
expect "no deb822 file without a parts folder" test ! -e "$tmp/derived-list-only/sources.list.d/machine.sources"

# The fetch, with apt's programs replaced by ones that log their arguments (one per line) and answer.
bin="$tmp/bin"
mkdir -p "$bin"
cat > "$bin/apt-config" <<EOF
#!/bin/sh
echo "list='$etc/sources.list'"
echo "parts='$etc/sources.list.d/'"
EOF
cat > "$bin/apt-get" <<EOF
#!/bin/sh
{ echo "apt-get"; printf '%s\n' "\$@"; echo "--"; } >> "$tmp/calls"
for last; do :; done
case "\$last" in
    *=1.0) mkdir -p "\${last%%=*}-1.0" ;;   # only version 1.0 is on the mirror
    *=*) exit 100 ;;
esac
EOF
cat > "$bin/apt-cache" <<EOF
#!/bin/sh
{ echo "apt-cache"; printf '%s\n' "\$@"; echo "--"; } >> "$tmp/calls"
printf 'Package: x\nVersion: 1.0\n\nPackage: x\nVersion: 2.0\n'
EOF
for program in sudo tee; do
    printf '#!/bin/sh\necho "%s \\"$*\\"" >> "%s/forbidden"\nexit 1\n' "$program" "$tmp" > "$bin/$program"
done
chmod +x "$bin"/*

work="$tmp/work"
mkdir -p "$work"
# A process of its own, so that the script's "set -e" holds as when it runs.
PATH="$bin:$PATH" bash -c 'source "$1" && fetchSources "$2"' fetch "$script" "$work" \
    || { echo "FAILED: the fetch" >&2; failures=$((failures + 1)); }
private="$work/apt"

expect "the newest version that the mirror has is fetched" test -d "$work/libjpeg-turbo-1.0" -a -d "$work/libpng1.6-1.0"
expect "the private list holds the derived entries" cmp -s "$tmp/expected.list" "$private/sources.list"
expect "the private folder holds the derived stanzas" cmp -s "$tmp/expected.sources" "$private/sources.list.d/machine.sources"
expect "the machine's sources are unchanged" diff -r "$tmp/etc-before" "$etc"
expect "neither sudo nor tee was called" test ! -e "$tmp/forbidden"

# Every call of apt reads its sources from the private folder and keeps its lists and caches there.
awk -v private="$private" '
    $0 == "--" { check(); args = ""; next }
    { args = args "\n" $0 }
    function check()
    {
        n = split ("Dir::Etc::sourcelist=" private "/sources.list|Dir::Etc::sourceparts=" private "/sources.list.d|" \
                   "Dir::State::lists=" private "/lists|Dir::Cache=" private "/cache", wanted, "|")
        for (i = 1; i <= n; ++i)
            if (index (args "\n", "\n-o\n" wanted[i] "\n") == 0)
            {
                print "a call without -o " wanted[i] ":" args > "/dev/stderr"
                bad = 1
            }
        ++calls
    }
    END { exit bad || calls < 5 }' "$tmp/calls" || { echo "FAILED: private options on every apt call" >&2; failures=$((failures + 1)); }
expect "apt-get updates the private lists" grep -qx update "$tmp/calls"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
