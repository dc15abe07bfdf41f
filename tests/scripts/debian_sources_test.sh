#!/usr/bin/env bash
# The choice of a Debian source version in scripts/lib/debian-sources.sh: for each case, what
# the source indexes offer and how each fetch ends, against the version used. apt is replaced
# by apt_stand_in.sh; everything else is the library as the build scripts run it. Each case
# that ends with a version is run a second time with every fetch failing: it must use the
# same version from the cache without asking apt for anything.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/lib/debian-sources.sh"
debsrc_apt_get=("$here/apt_stand_in.sh")
debsrc_apt_cache=("$here/apt_stand_in.sh")
debsrc_retry_delays=(0 0)
debsrc_codename=trixie

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0

fail() {
    echo "FAIL: $case_name: $*" >&2
    sed 's/^/    /' "$scratch/log" >&2
    failed=$((failed + 1))
}

# Upstream versions and Debian's ordering.
while IFS='|' read -r version upstream; do
    case_name="upstream of $version"
    echo >"$scratch/log"
    got="$(debsrc_upstream "$version")"
    if [ "$got" = "$upstream" ]; then passed=$((passed + 1)); else fail "got $got, want $upstream"; fi
done <<'TABLE'
1.6.48-1+deb13u6|1.6.48
1:1.3.dfsg+really1.3.1-1|1.3.dfsg+really1.3.1
2.32.4+dfsg-1|2.32.4+dfsg
1.0-2-3|1.0-2
1.2|1.2
TABLE
case_name="newest first"
got="$(printf '%s\n' 1.6.48-1 1.6.50-1~bpo13+1 1.6.48-1+deb13u6 1.6.50-1 1.6.48-1 1:1.0-1 | debsrc_newest_first | tr '\n' ' ')"
want="1:1.0-1 1.6.50-1 1.6.50-1~bpo13+1 1.6.48-1+deb13u6 1.6.48-1 "
if [ "$got" = "$want" ]; then passed=$((passed + 1)); else fail "got '$got', want '$want'"; fi

# name | wanted | suites of the source index | offers | fetch outcomes | cached from before | used | said
# An empty "used" means no version: the message must say what to do.
while IFS='|' read -r case_name wanted configured offers outcomes cached used said; do
    [ -n "$case_name" ] || continue
    work="$scratch/$case_name"
    mkdir -p "$work/stand-in"
    export APT_STAND_IN="$work/stand-in"
    echo libpng1.6 >"$APT_STAND_IN/package"
    tr ' ' '\n' <<<"$configured" >"$APT_STAND_IN/configured"
    echo "$offers" >"$APT_STAND_IN/offers"
    echo "$outcomes" >"$APT_STAND_IN/outcomes"
    debsrc_cache="$work/cache"
    for v in $cached; do
        mkdir -p "$(debsrc_folder libpng1.6 "$v")/libpng1.6-old/debian"
        touch "$(debsrc_folder libpng1.6 "$v")/.unpacked"
    done

    debsrc_choose libpng1.6 "$wanted" >"$scratch/log" 2>&1
    status=$?
    if [ -z "$used" ]; then
        if [ "$status" -eq 0 ]; then fail "used $debsrc_version, want a failure"
        elif ! grep -q "run this again later" "$scratch/log"; then fail "the message does not say what to do"
        else passed=$((passed + 1)); fi
        continue
    fi
    if [ "$status" -ne 0 ]; then fail "no version used, want $used"; continue; fi
    if [ "$debsrc_version" != "$used" ]; then fail "used $debsrc_version, want $used"; continue; fi
    if ! grep -qF -- "using libpng1.6 $used: $said" "$scratch/log"; then fail "the message does not say '$said'"; continue; fi
    # A Debian source package has its debian/ folder; an upstream tarball alone has not.
    unpacked="$debsrc_tree/debian"
    [[ "$used" != *+orig ]] || unpacked="$debsrc_tree/README"
    if [ ! -e "$unpacked" ]; then fail "no unpacked source at '$debsrc_tree'"; continue; fi
    passed=$((passed + 1))

    case_name="$case_name, second run"
    echo >"$APT_STAND_IN/outcomes"
    echo >"$APT_STAND_IN/calls"
    debsrc_choose libpng1.6 "$wanted" >"$scratch/log" 2>&1
    status=$?
    again="from the cache"
    [ "$used" = "$wanted" ] || [ -z "$wanted" ] || again="from the cache, instead of $wanted as on an earlier run ($said"
    if [ "$status" -ne 0 ] || [ "$debsrc_version" != "$used" ]; then fail "used '$debsrc_version', want $used"
    elif ! grep -qF -- "using libpng1.6 $used: $again" "$scratch/log"; then fail "the message does not say '$again'"
    elif grep -qE '^(source|update)' "$APT_STAND_IN/calls"; then fail "asked apt: $(grep -E '^(source|update)' "$APT_STAND_IN/calls" | tr '\n' ';')"
    else passed=$((passed + 1)); fi
done <<'TABLE'
the version wanted|1.6.48-1+deb13u6|trixie|trixie:1.6.48-1 trixie:1.6.48-1+deb13u6|trixie:1.6.48-1+deb13u6=ok trixie:1.6.48-1=ok||1.6.48-1+deb13u6|fetched
a fetch that fails twice is tried again|1.6.48-1+deb13u6|trixie|trixie:1.6.48-1+deb13u6|trixie:1.6.48-1+deb13u6=fail,fail,ok||1.6.48-1+deb13u6|fetched
an older revision the index offers|1.6.48-1+deb13u6|trixie|trixie:1.6.48-1 trixie:1.6.48-1+deb13u6|trixie:1.6.48-1=ok||1.6.48-1|another revision the source index offers; 1.6.48-1+deb13u6 could not be fetched (E: Failed to fetch
the installed revision is no longer offered|1.6.48-1+deb13u4|trixie trixie-security|trixie:1.6.48-1 trixie-security:1.6.48-1+deb13u6|trixie:1.6.48-1=ok trixie-security:1.6.48-1+deb13u6=ok||1.6.48-1+deb13u6|another revision the source index offers; the source index does not offer 1.6.48-1+deb13u4
the same upstream version before a newer one|1.6.48-1+deb13u6|trixie trixie-backports|trixie:1.6.48-1+deb13u6 trixie:1.6.48-1 trixie-backports:1.6.50-1~bpo13+1|trixie:1.6.48-1=ok trixie-backports:1.6.50-1~bpo13+1=ok||1.6.48-1|another revision the source index offers
another upstream version when no revision can be had|1.6.48-1+deb13u6|trixie trixie-backports|trixie:1.6.48-1+deb13u6 trixie-backports:1.6.50-1~bpo13+1|trixie-backports:1.6.50-1~bpo13+1=ok||1.6.50-1~bpo13+1|another upstream version the source index offers
the version wanted from the security suite|1.6.48-1+deb13u6|trixie|trixie:1.6.48-1+deb13u6 trixie-security:1.6.48-1+deb13u6 trixie-security:1.6.47-1|trixie-security:1.6.48-1+deb13u6=ok trixie-security:1.6.47-1=ok||1.6.48-1+deb13u6|from the release's other suites (trixie-updates, trixie-security)
a newer revision from the updates suite|1.6.48-1+deb13u6|trixie trixie-security|trixie:1.6.48-1+deb13u6 trixie-updates:1.6.48-1+deb13u7 trixie-updates:1.6.49-1|trixie-updates:1.6.48-1+deb13u7=ok trixie-updates:1.6.49-1=ok||1.6.48-1+deb13u7|from the release's other suites (trixie-updates)
the same upstream version from the cache|1.6.48-1+deb13u6|trixie|trixie:1.6.48-1+deb13u6 trixie-security:1.6.47-1||1.6.47-1 1.6.48-1+deb13u5 1.6.48-1+deb13u2|1.6.48-1+deb13u5|the same upstream version, from the cache of an earlier run; 1.6.48-1+deb13u6 could not be fetched
an offered revision already in the cache is not fetched again|1.6.48-1+deb13u6|trixie|trixie:1.6.48-1+deb13u6 trixie:1.6.48-1+deb13u5|trixie:1.6.48-1+deb13u5=fail|1.6.48-1+deb13u5|1.6.48-1+deb13u5|another revision the source index offers, found in the cache; 1.6.48-1+deb13u6 could not be fetched
the version wanted already in the cache|1.6.48-1+deb13u6|trixie|trixie:1.6.48-1+deb13u6||1.6.48-1+deb13u6 1.6.48-1+deb13u5|1.6.48-1+deb13u6|from the cache
an epoch in the version|1:1.3.dfsg+really1.3.1-1+deb13u1|trixie|trixie:1:1.3.dfsg+really1.3.1-1+deb13u1 trixie:1:1.3.dfsg+really1.3.1-1|trixie:1:1.3.dfsg+really1.3.1-1=ok||1:1.3.dfsg+really1.3.1-1|another revision the source index offers
nothing wanted: the newest offered||trixie|trixie:1.6.48-1 trixie:1.6.48-1+deb13u6|trixie:1.6.48-1+deb13u6=ok||1.6.48-1+deb13u6|fetched
the upstream tarball alone, without Debian's patches|1.6.48-1+deb13u6|trixie|trixie:1.6.48-1+deb13u6|trixie:1.6.48-1+deb13u6=orig|1.6.47-1|1.6.48-1+deb13u6+orig|the upstream tarball of 1.6.48-1+deb13u6 alone, checked against the source index, WITHOUT Debian's patches
a corrupt upstream tarball is not used|1.6.48-1+deb13u6|trixie|trixie:1.6.48-1+deb13u6|trixie:1.6.48-1+deb13u6=badorig|||
only another upstream version in the cache|1.6.48-1+deb13u6|trixie|trixie:1.6.48-1+deb13u6||1.6.47-1||
nothing offered anywhere|1.6.48-1+deb13u6|trixie||||||
TABLE

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
