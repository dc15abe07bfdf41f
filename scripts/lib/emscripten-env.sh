# The environment Debian's emscripten needs to run here, shared by scripts/build-web and the
# web step of scripts/test.
#
# emscripten_environment
#   Debian's emscripten loads JavaScript modules (acorn and others) that Debian installs into
#   /usr/share/nodejs; a node from elsewhere (NodeSource, nvm) does not look there by itself.
#   Its prebuilt system libraries live in a read-only ("frozen") cache, which is used as it is.
emscripten_environment() {
    case ":${NODE_PATH:-}:" in
        *:/usr/share/nodejs:*) ;;
        *) export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}" ;;
    esac
}
