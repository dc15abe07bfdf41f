#!/usr/bin/env bash
# Stands in for apt-get and apt-cache in the test of the source version choice: it answers
# from plain files in the folder $APT_STAND_IN instead of a mirror.
#   package     the one source package it knows
#   configured  the suites the system's source index covers, one a line
#   offers      "SUITE:VERSION" words: what each suite's index lists
#   outcomes    "SUITE:VERSION=ok,fail,..." words: how each fetch attempt of that version from
#               that suite ends, in turn (the last one repeats); a fetch not listed fails;
#               "orig" fails but leaves the upstream tarball, "badorig" a corrupt one
#   calls       every call is appended here, one a line
# An apt configuration of the caller's own (-o Dir::Etc::SourceList=FILE) shows the suites
# named in FILE instead of the configured ones, as apt would.
set -euo pipefail
state="$APT_STAND_IN"
package="$(cat "$state/package")"
source_list=""
words=()
while [ $# -gt 0 ]; do
    case "$1" in
        -o)
            case "$2" in Dir::Etc::SourceList=*) source_list="${2#*=}" ;; esac
            shift 2
            ;;
        -q | -qq) shift ;;
        *) words+=("$1"); shift ;;
    esac
done
echo "${words[*]}${source_list:+ (own sources)}" >>"$state/calls"

visible_suites() {
    if [ -n "$source_list" ]; then awk '$1 == "deb-src" { print $3 }' "$source_list"; else cat "$state/configured"; fi
}

# The versions the visible suites list, as "SUITE VERSION" lines.
visible_offers() {
    local suite word
    for suite in $(visible_suites); do
        for word in $(cat "$state/offers"); do
            [ "${word%%:*}" != "$suite" ] || echo "$suite ${word#*:}"
        done
    done
}

# The upstream tarball of a version, made the same way each time: NAME_UPSTREAM.orig.tar.gz
# holding NAME-UPSTREAM/README.
upstream_tarball() {  # VERSION FOLDER
    local upstream="${1#*:}" stage
    upstream="${upstream%-*}"
    stage="$(mktemp -d)"
    mkdir -p "$stage/$package-$upstream"
    echo "$package $upstream" >"$stage/$package-$upstream/README"
    tar -C "$stage" --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner -cf - "$package-$upstream" |
        gzip -n >"$2/${package}_$upstream.orig.tar.gz"
    rm -rf "$stage"
    echo "$2/${package}_$upstream.orig.tar.gz"
}

case "${words[0]}" in
    showsrc)
        [ "${words[1]}" = "$package" ] || exit 0
        # apt also lists source packages that build a binary package of that name.
        printf 'Package: %s-extra\nBinary: %s\nVersion: 99.0-1\n\n' "$package" "$package"
        scratch="$(mktemp -d)"
        visible_offers | while read -r suite version; do
            tarball="$(upstream_tarball "$version" "$scratch")"
            printf 'Package: %s\nVersion: %s\nChecksums-Sha256:\n %s 1000 %s_%s.dsc\n %s %s %s\n\n' "$package" \
                "$version" "$(printf %064d 0)" "$package" "${version#*:}" "$(sha256sum "$tarball" | cut -d' ' -f1)" \
                "$(stat -c %s "$tarball")" "$(basename "$tarball")"
        done
        rm -rf "$scratch"
        ;;
    indextargets)
        for suite in trixie trixie-updates; do echo "deb $suite http://mirror.test/debian"; done
        echo "deb trixie-security http://security.test/debian-security"
        for suite in $(cat "$state/configured"); do echo "deb-src $suite http://mirror.test/debian"; done
        ;;
    update)
        ;;
    source)
        [ "${words[1]}" != --download-only ] || words=("${words[0]}" "${words[@]:2}")
        version="${words[1]#*=}"
        suite="$(visible_offers | awk -v v="$version" '$2 == v { print $1; exit }')"
        if [ -z "$suite" ]; then
            echo "E: Can not find version '$version' of package '$package'" >&2
            exit 100
        fi
        attempt_file="$state/attempts-$suite-$version"
        attempt=$(( $(cat "$attempt_file" 2>/dev/null || echo 0) + 1 ))
        echo "$attempt" >"$attempt_file"
        outcome=fail
        for word in $(cat "$state/outcomes"); do
            if [ "${word%%=*}" = "$suite:$version" ]; then
                IFS=, read -r -a list <<<"${word#*=}"
                index=$(( attempt <= ${#list[@]} ? attempt - 1 : ${#list[@]} - 1 ))
                outcome="${list[index]}"
            fi
        done
        if [ "$outcome" = orig ] || [ "$outcome" = badorig ]; then
            tarball="$(upstream_tarball "$version" "$PWD")"
            [ "$outcome" = orig ] || echo corrupt >>"$tarball"
        fi
        if [ "$outcome" != ok ]; then
            echo "E: Failed to fetch http://mirror.test/debian/pool/main/${package}_${version}.dsc  404  Not Found" >&2
            exit 100
        fi
        upstream="${version#*:}"
        mkdir -p "$package-${upstream%-*}/debian"
        echo "$version from $suite" >"$package-${upstream%-*}/debian/fetched"
        ;;
    *)
        echo "E: the stand-in does not know '${words[*]}'" >&2
        exit 100
        ;;
esac
