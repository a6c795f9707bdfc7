# bash completion for lockstep                                   -*- shell-script -*-

_lockstep()
{
    local cur prev words cword
    _init_completion || return

    local commands="show set bump check export apply"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            show | set | bump | check | export | apply) command=${words[i]}; break ;;
        esac
    done

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version --json" -- "$cur"))
        return
    fi

    case $command in
        set)
            case $prev in
                --icon | --icon-background | --icon-foreground | --icon-monochrome | --icon-dark | --icon-tinted)
                    _filedir '@(bmp|gif|jpg|jpeg|png|webp|BMP|GIF|JPG|JPEG|PNG|WEBP)'
                    return ;;
                --name | --name-in | --flavor | --id-suffix | --version-suffix | \
                    --android-name | --ios-name | --id | --android-id | --ios-id | \
                    --macos-name | --web-name | --windows-name | --linux-name | --macos-id | --linux-id | \
                    --version-name | --build-number | --android-version-name | \
                    --android-version-code | --android-build-number | --ios-version-name | \
                    --ios-version-number | --ios-build-number | --macos-version-name | --macos-build-number)
                    return ;;
            esac
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--name --name-in --flavor --id-suffix --version-suffix
                    --android-name --ios-name --id --android-id --ios-id
                    --macos-name --web-name --windows-name --linux-name --macos-id --linux-id
                    --version-name --build-number --android-version-name --android-version-code
                    --android-build-number --ios-version-name --ios-version-number --ios-build-number
                    --macos-version-name --macos-build-number --icon --icon-from-settings --icon-background
                    --icon-foreground --icon-monochrome --icon-dark --icon-tinted --dry-run --json --help" -- "$cur"))
                return
            fi
            ;;
        bump)
            [[ $prev == --set-build ]] && return
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--set-build --release --dry-run --json --help" -- "$cur"))
                return
            fi
            # The part follows the folder.
            local positional=0
            for ((i = i + 1; i < cword; i++)); do
                [[ ${words[i]} == --set-build ]] && { ((i++)); continue; }
                [[ ${words[i]} != -* ]] && ((positional++))
            done
            if ((positional == 1)); then
                COMPREPLY=($(compgen -W "major minor patch build" -- "$cur"))
                return
            fi
            ((positional > 1)) && return
            ;;
        show)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--json --help" -- "$cur"))
                return
            fi
            ;;
        check)
            if [[ $prev == --against ]]; then
                _filedir '@(yaml|yml|json)'
                return
            fi
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--against --json --help" -- "$cur"))
                return
            fi
            ;;
        export)
            if [[ $prev == --output ]]; then
                _filedir
                return
            fi
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--output --json --help" -- "$cur"))
                return
            fi
            ;;
        apply)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--dry-run --json --help" -- "$cur"))
                return
            fi
            # The identity file follows the folder.
            local positional=0
            for ((i = i + 1; i < cword; i++)); do
                [[ ${words[i]} != -* ]] && ((positional++))
            done
            if ((positional == 1)); then
                _filedir '@(yaml|yml|json)'
                return
            fi
            ((positional > 1)) && return
            ;;
    esac
    _filedir -d
} &&
    complete -F _lockstep lockstep
