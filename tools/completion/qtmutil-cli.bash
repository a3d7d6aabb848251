# Bash completion of qtmutil-cli and qtm-sim. The words come from the program itself
# (--completion-words prints the table its command line is parsed with), so they follow every
# option it has.

# Prints the program's words as "SCOPE NAME [VALUE]"; SCOPE is "global", "command" or a command.
_qtm_words()
{
    "$1" --completion-words 2>/dev/null
}

_qtm_complete()
{
    local program=${COMP_WORDS[0]}
    local current=${COMP_WORDS[COMP_CWORD]}
    local previous=
    ((COMP_CWORD > 0)) && previous=${COMP_WORDS[COMP_CWORD - 1]}
    local table
    table=$(_qtm_words "$program") || return 0

    local -a commands=()
    local scope name value
    while read -r scope name value; do
        [[ $scope == command ]] && commands+=("$name")
    done <<<"$table"

    # The command given so far: the first word that names one.
    local command=global i word known
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        for known in "${commands[@]}"; do
            if [[ $word == "$known" ]]; then
                command=$word
                break 2
            fi
        done
    done

    # The value of the option before the cursor.
    while read -r scope name value; do
        if [[ ($scope == global || $scope == "$command") && $name == "$previous" && -n $value ]]; then
            case $value in
            *'|'*) mapfile -t COMPREPLY < <(compgen -W "${value//|/ }" -- "$current") ;;
            *FILE* | *PATH* | *DEVICE*) mapfile -t COMPREPLY < <(compgen -f -- "$current") ;;
            *) COMPREPLY=() ;;
            esac
            return 0
        fi
    done <<<"$table"

    local -a words=()
    if [[ $current == -* ]]; then
        while read -r scope name value; do
            [[ $scope == global || $scope == "$command" ]] && words+=("$name")
        done <<<"$table"
    elif [[ $command == global && ${#commands[@]} -gt 0 ]]; then
        words=("${commands[@]}")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$current")
        return 0
    fi
    mapfile -t COMPREPLY < <(compgen -W "${words[*]}" -- "$current")
    return 0
}

complete -F _qtm_complete qtmutil-cli qtm-sim
