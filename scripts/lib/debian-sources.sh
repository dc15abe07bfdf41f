# Debian source packages for the cross builds (the Windows build, and the web build after it):
# which version of a library to build, fetched with apt from the Debian mirrors the system is
# configured for and unpacked into a cache, so that a later run needs no network at all.
#
# A mirror in the middle of an update can list a source revision whose .dsc it cannot serve
# yet (404) while it serves the .orig tarball, and it can fail for a few minutes for no
# visible reason. So each fetch is tried again after a short wait, and a version that stays
# out of reach is replaced by the next one in this order:
#   1. the version wanted (the one the Linux build has installed);
#   2. the other versions the source index offers: those of the same upstream version first,
#      then the rest, each newest first;
#   3. the same upstream version from the release's suites the source index does not cover
#      (the release itself, -updates, -security), read through an apt configuration of our own
#      kept in the cache, so apt checks their signatures as for any other suite;
#   4. the same upstream version from the cache of an earlier run;
#   5. the upstream tarball of the version wanted alone, without Debian's changes, when the
#      mirror serves it but not the rest of the source package (its checksum is checked
#      against the source index; the message says that Debian's patches are missing).
# Before any of these, the cache is asked: the version wanted, or the one that stood in for it
# on an earlier run, is used from there without the network. Every choice is said in one
# line, with the reason when it is not the version wanted.
#
# Use: source this file, set debsrc_cache (the folder for unpacked sources), then
#   debsrc_choose NAME WANTED      (WANTED may be empty: then the newest version offered)
# sets debsrc_version (the version used) and debsrc_tree (its unpacked source folder), or
# returns 1 after saying what to do.

# The commands that reach apt. The test of the choice points them at a stand-in.
debsrc_apt_get=(apt-get)
debsrc_apt_cache=(apt-cache)
# Seconds to wait before the second and each further attempt of one fetch.
debsrc_retry_delays=(5 20)
debsrc_codename="$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")"
debsrc_cache=""

debsrc_say() { echo "${0##*/}: $*" >&2; }

debsrc_as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# True when apt has a source index (deb-src entries) at all.
debsrc_have_source_index() { [ -n "$("${debsrc_apt_cache[@]}" showsrc zlib 2>/dev/null | sed -n '/^Package:/p')" ]; }

# Adds deb-src entries for the Debian suites already configured, in a file of our own.
debsrc_add_source_entries() {
    local codename file
    codename="$debsrc_codename"
    file=/etc/apt/sources.list.d/halvex3-deb-src.sources
    local entries
    # deb822 files: every enabled "deb" stanza of this release's suites, as "deb-src".
    entries="$(
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] && [ "$f" != "$file" ] || continue
            awk -v codename="$codename" 'BEGIN { RS = ""; FS = "\n" }
            {
                types = uris = suites = components = signed = ""; enabled = "yes"
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^#/ || index($i, ":") == 0) continue
                    key = tolower(substr($i, 1, index($i, ":") - 1)); value = substr($i, index($i, ":") + 1)
                    gsub(/^[ \t]+|[ \t]+$/, "", value)
                    if (key == "types") types = value; else if (key == "uris") uris = value
                    else if (key == "suites") suites = value; else if (key == "components") components = value
                    else if (key == "signed-by") signed = value; else if (key == "enabled") enabled = tolower(value)
                }
                if (enabled == "no" || (" " types " ") !~ / deb /) next
                n = split(suites, list, " "); kept = ""
                for (i = 1; i <= n; i++) if (list[i] ~ ("^" codename "(-[a-z]+)?$")) kept = kept (kept == "" ? "" : " ") list[i]
                if (kept == "" || uris == "") next
                printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", uris, kept, components
                if (signed != "") printf "Signed-By: %s\n", signed
                printf "\n"
            }' "$f"
        done
        # One-line files: "deb [options] URI suite components..." lines of this release.
        { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
            sed -e 's/#.*//' -e 's/\[[^]]*\]//' |
            awk -v codename="$codename" '$1 == "deb" && NF >= 3 && $3 ~ ("^" codename "(-[a-z]+)?$") {
                printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $2, $3
                for (i = 4; i <= NF; i++) printf " %s", $i
                printf "\n\n"
            }'
    )"
    if [ -z "$entries" ]; then
        debsrc_say "no Debian $codename entries in the apt sources to add deb-src entries for"
        return 1
    fi
    debsrc_say "adding deb-src entries for the configured Debian mirror in $file (existing sources are left as they are)"
    printf '# Added by halvex3 (scripts/lib/debian-sources.sh): Debian source packages of the configured mirror.\n\n%s\n' \
        "$entries" | debsrc_as_root tee "$file" >/dev/null
    debsrc_as_root apt-get update -qq
}

# The upstream part of a Debian version: no epoch, no Debian revision.
debsrc_upstream() {
    local v="$1"
    [[ "$v" =~ ^[0-9]+: ]] && v="${v#*:}"
    [[ "$v" == *-* ]] && v="${v%-*}"
    echo "$v"
}

# Versions on standard input, one a line, printed once each, newest first by Debian's ordering.
debsrc_newest_first() {
    local versions=() v i j
    mapfile -t versions < <(sed '/^$/d' | sort -u)
    for ((i = 1; i < ${#versions[@]}; i++)); do
        v="${versions[i]}"
        j=$((i - 1))
        while [ "$j" -ge 0 ] && dpkg --compare-versions "${versions[j]}" lt "$v"; do
            versions[j + 1]="${versions[j]}"
            j=$((j - 1))
        done
        versions[j + 1]="$v"
    done
    if [ ${#versions[@]} -gt 0 ]; then printf '%s\n' "${versions[@]}"; fi
}

# The folder a version's source is unpacked into (epoch colons are not wanted in paths).
debsrc_folder() { echo "$debsrc_cache/${1}_${2//:/_}"; }

debsrc_in_cache() { [ -f "$(debsrc_folder "$1" "$2")/.unpacked" ]; }

# The versions of source package NAME the source index offers, newest first:
# debsrc_index_versions NAME [APT OPTIONS...]
debsrc_index_versions() {
    local name="$1"
    shift
    "${debsrc_apt_cache[@]}" "$@" showsrc "$name" 2>/dev/null |
        awk -v want="$name" '/^Package:/ { p = $2 } /^Version:/ && p == want { print $2 }' |
        debsrc_newest_first
}

# The versions of NAME unpacked in the cache, newest first. A folder's name holds the version
# with its epoch colon as "_", which no Debian version contains otherwise.
debsrc_cached_versions() {
    local name="$1" marker folder
    for marker in "$debsrc_cache/${name}_"*/.unpacked; do
        [ -f "$marker" ] || continue
        folder="$(basename "$(dirname "$marker")")"
        folder="${folder#"${name}_"}"
        echo "${folder/_/:}"
    done | debsrc_newest_first
}

# Fetches and unpacks NAME VERSION into its cache folder, trying again after each of the
# waits in debsrc_retry_delays: debsrc_fetch NAME VERSION [APT OPTIONS...]. On failure
# debsrc_error holds apt's first error line.
debsrc_error=""
debsrc_fetch() {
    local name="$1" version="$2"
    shift 2
    local folder attempt=0
    folder="$(debsrc_folder "$name" "$version")"
    for ((;;)); do
        rm -rf "$folder"
        mkdir -p "$folder"
        if (cd "$folder" && "${debsrc_apt_get[@]}" "$@" source -qq "$name=$version" >/dev/null 2>apt.log); then
            touch "$folder/.unpacked"
            return 0
        fi
        debsrc_error="$(grep -m1 '^E:' "$folder/apt.log" || tail -n1 "$folder/apt.log")"
        rm -rf "$folder"
        [ "$attempt" -lt ${#debsrc_retry_delays[@]} ] || return 1
        debsrc_say "$name $version could not be fetched (${debsrc_error:-apt gave no reason});" \
            "trying again in ${debsrc_retry_delays[attempt]} s"
        sleep "${debsrc_retry_delays[attempt]}"
        attempt=$((attempt + 1))
    done
}

# The upstream tarball of NAME VERSION alone, for a mirror that serves it but not the .dsc:
# apt downloads what it can, the tarball's SHA-256 is compared with the one the source index
# gives, and it is unpacked into the cache as version VERSION+orig.
debsrc_fetch_upstream_tarball() {  # NAME VERSION
    local name="$1" version="$2" folder tarball expected actual
    folder="$(debsrc_folder "$name" "$version+orig")"
    rm -rf "$folder"
    mkdir -p "$folder/download"
    debsrc_say "fetching the upstream tarball of $name $version alone"
    (cd "$folder/download" && "${debsrc_apt_get[@]}" source --download-only -qq "$name=$version" >/dev/null 2>&1) || true
    tarball="$(find "$folder/download" -maxdepth 1 -name "${name}_*.orig.tar.*" ! -name '*.asc' | head -n1)"
    if [ -z "$tarball" ]; then
        rm -rf "$folder"
        return 1
    fi
    expected="$("${debsrc_apt_cache[@]}" showsrc "$name" 2>/dev/null | awk -v want="$name" -v version="$version" \
        -v file="$(basename "$tarball")" '
        /^Package:/ { p = $2; v = ""; sums = 0 } /^Version:/ { v = $2 }
        /^[^ ]/ && !/^Checksums-Sha256:/ { sums = 0 } /^Checksums-Sha256:/ { sums = 1; next }
        sums && p == want && v == version && $3 == file { print $1; exit }')"
    actual="$(sha256sum "$tarball" | cut -d' ' -f1)"
    if [ -z "$expected" ] || [ "$expected" != "$actual" ]; then
        debsrc_say "the upstream tarball of $name $version does not match the source index; not used"
        rm -rf "$folder"
        return 1
    fi
    if ! tar -xf "$tarball" -C "$folder"; then
        rm -rf "$folder"
        return 1
    fi
    rm -rf "$folder/download"
    touch "$folder/.unpacked"
}

# An apt configuration of our own, in the cache, for the release's suites that the source
# index does not cover; their index is fetched into it. Sets debsrc_other_options (the apt
# options that use it) and debsrc_other_suites, or returns 1 when there is none to add or
# the index cannot be fetched.
debsrc_other_options=()
debsrc_other_suites=""
debsrc_prepare_other_suites() {
    local targets mirror security suite lines="" apt="$debsrc_cache/apt"
    [ -n "$debsrc_codename" ] || return 1
    targets="$("${debsrc_apt_get[@]}" indextargets --format '$(TARGET_OF) $(RELEASE) $(SITE)' 2>/dev/null || true)"
    mirror="$(awk -v s="$debsrc_codename" '$2 == s { print $3; exit }' <<<"$targets")"
    security="$(awk -v s="$debsrc_codename-security" '$2 == s { print $3; exit }' <<<"$targets")"
    debsrc_other_suites=""
    for suite in "$debsrc_codename" "$debsrc_codename-updates" "$debsrc_codename-security"; do
        if awk -v s="$suite" '$1 == "deb-src" && $2 == s { found = 1 } END { exit !found }' <<<"$targets"; then
            continue
        fi
        if [ "$suite" = "$debsrc_codename-security" ]; then
            lines+="deb-src ${security:-http://deb.debian.org/debian-security} $suite main"$'\n'
        else
            lines+="deb-src ${mirror:-http://deb.debian.org/debian} $suite main"$'\n'
        fi
        debsrc_other_suites+="${debsrc_other_suites:+, }$suite"
    done
    [ -n "$lines" ] || return 1
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
    printf '%s' "$lines" >"$apt/sources.list"
    debsrc_other_options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
                          -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
    debsrc_say "looking in the suites $debsrc_other_suites"
    if ! "${debsrc_apt_get[@]}" "${debsrc_other_options[@]}" update -qq >"$apt/update.log" 2>&1; then
        debsrc_error="$(grep -m1 '^E:' "$apt/update.log" || tail -n1 "$apt/update.log")"
        debsrc_say "the index of $debsrc_other_suites could not be fetched ($debsrc_error)"
        return 1
    fi
}

debsrc_use() {  # NAME VERSION REASON
    debsrc_version="$2"
    debsrc_tree="$(find "$(debsrc_folder "$1" "$2")" -mindepth 1 -maxdepth 1 -type d | head -n1)"
    debsrc_say "using $1 $2: $3"
}

# Uses a version that stands in for the one wanted, and remembers it, so that a later run
# takes the same one from the cache without asking the network.
debsrc_use_instead() {  # NAME WANTED VERSION REASON
    local reason="$4; $debsrc_failure"
    debsrc_use "$1" "$3" "$reason"
    printf '%s\n%s\n' "$3" "$reason" >"$(debsrc_folder "$1" "$2").choice"
}

# Tries candidate versions in order and uses the first that can be fetched:
# debsrc_try NAME WANTED REASON CANDIDATES... [-- APT OPTIONS...]
debsrc_try() {
    local name="$1" wanted="$2" reason="$3" v candidates=()
    shift 3
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        candidates+=("$1")
        shift
    done
    [ $# -eq 0 ] || shift
    for v in "${candidates[@]}"; do
        # One an earlier run unpacked is used as it is, never fetched again.
        if debsrc_in_cache "$name" "$v"; then
            debsrc_use_instead "$name" "$wanted" "$v" "$reason, found in the cache"
            return 0
        fi
        debsrc_say "fetching the Debian source package $name $v"
        if debsrc_fetch "$name" "$v" "$@"; then
            if [ "$v" = "$wanted" ]; then
                debsrc_use "$name" "$v" "$reason"
            else
                debsrc_use_instead "$name" "$wanted" "$v" "$reason"
            fi
            return 0
        fi
        debsrc_say "$name $v is not available (${debsrc_error:-apt gave no reason})"
        if [ "$v" = "$wanted" ]; then debsrc_failure="$wanted could not be fetched (${debsrc_error:-apt gave no reason})"; fi
    done
    return 1
}

# Why the version wanted is not the one used, once that is known.
debsrc_failure=""

debsrc_choose() {
    local name="$1" wanted="$2" v upstream record remembered=() offered=() same=() rest=() found=()
    debsrc_version="" debsrc_tree="" debsrc_failure=""
    if [ -z "$debsrc_cache" ]; then
        debsrc_say "no cache folder for the Debian sources (debsrc_cache)"
        return 1
    fi
    mkdir -p "$debsrc_cache"
    # The source index is on this machine: reading it needs no network.
    mapfile -t offered < <(debsrc_index_versions "$name")
    if [ -z "$wanted" ]; then
        if [ ${#offered[@]} -eq 0 ]; then
            debsrc_say "the source index offers no source package $name"
            return 1
        fi
        wanted="${offered[0]}"
    fi
    upstream="$(debsrc_upstream "$wanted")"

    # A version unpacked by an earlier run needs no network: the one wanted, or the one that
    # stood in for it then.
    if debsrc_in_cache "$name" "$wanted"; then
        debsrc_use "$name" "$wanted" "from the cache"
        return 0
    fi
    record="$(debsrc_folder "$name" "$wanted").choice"
    if [ -f "$record" ]; then
        mapfile -t remembered <"$record"
        if [ ${#remembered[@]} -ge 2 ] && debsrc_in_cache "$name" "${remembered[0]}"; then
            debsrc_use "$name" "${remembered[0]}" "from the cache, instead of $wanted as on an earlier run\
 (${remembered[1]}); to try $wanted again, remove $record"
            return 0
        fi
    fi

    # 1 and 2: the source index.
    for v in "${offered[@]}"; do
        [ "$v" != "$wanted" ] || continue
        if [ "$(debsrc_upstream "$v")" = "$upstream" ]; then same+=("$v"); else rest+=("$v"); fi
    done
    if printf '%s\n' "${offered[@]}" | grep -qxF -- "$wanted"; then
        debsrc_try "$name" "$wanted" "fetched" "$wanted" && return 0
    else
        debsrc_failure="the source index does not offer $wanted"
    fi
    debsrc_try "$name" "$wanted" "another revision the source index offers" "${same[@]}" && return 0
    debsrc_try "$name" "$wanted" "another upstream version the source index offers" "${rest[@]}" && return 0

    # 3: the same upstream version from the release's other suites, the one wanted first.
    if debsrc_prepare_other_suites; then
        mapfile -t found < <(debsrc_index_versions "$name" "${debsrc_other_options[@]}")
        same=()
        if printf '%s\n' "${found[@]}" | grep -qxF -- "$wanted"; then same=("$wanted"); fi
        for v in "${found[@]}"; do
            [ "$v" = "$wanted" ] || [ "$(debsrc_upstream "$v")" != "$upstream" ] || same+=("$v")
        done
        debsrc_try "$name" "$wanted" "from the release's other suites ($debsrc_other_suites)" "${same[@]}" \
            -- "${debsrc_other_options[@]}" && return 0
    fi

    # 4: the same upstream version from the cache of an earlier run (a Debian source package,
    # not an upstream tarball alone).
    while read -r v; do
        if [[ "$v" != *+orig ]] && [ "$(debsrc_upstream "$v")" = "$upstream" ]; then
            debsrc_use_instead "$name" "$wanted" "$v" "the same upstream version, from the cache of an earlier run"
            return 0
        fi
    done < <(debsrc_cached_versions "$name")

    # 5: the upstream tarball alone.
    if printf '%s\n' "${offered[@]}" | grep -qxF -- "$wanted" && debsrc_fetch_upstream_tarball "$name" "$wanted"; then
        debsrc_use_instead "$name" "$wanted" "$wanted+orig" "the upstream tarball of $wanted alone, checked against the\
 source index, WITHOUT Debian's patches (the mirror served only that file of the package)"
        return 0
    fi

    debsrc_say "no version of $name could be fetched: ${debsrc_failure:-nothing was offered}, and no other revision of"
    debsrc_say "  $name $upstream could be fetched or was found in the cache. Mirrors are sometimes out of step for"
    debsrc_say "  a few minutes while they update: run this again later. If it goes on, choose another Debian"
    debsrc_say "  mirror in /etc/apt/sources.list or /etc/apt/sources.list.d/ and run 'apt-get update'."
    debsrc_say "  The sources already fetched stay in $debsrc_cache."
    return 1
}
