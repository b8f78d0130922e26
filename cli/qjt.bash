# Bash completion of qjt: subcommands, each subcommand's options, the
# values of --texts and --format, and file names. The names come from the
# tool's own help (qjt --help, qjt SUBCOMMAND --help), so they never fall
# out of step with it. Installed where bash-completion looks:
# share/bash-completion/completions/qjt.
_qjt() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local tool=${COMP_WORDS[0]} sub="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -*) ;;
      *) sub=${COMP_WORDS[i]}; break ;;
    esac
  done
  local subcommands
  subcommands=$("$tool" --help 2>/dev/null | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')
  if [[ -z $sub || $sub == help ]]; then
    if [[ $cur == -* && -z $sub ]]; then
      mapfile -t COMPREPLY < <(compgen -W "--help --version" -- "$cur")
    elif [[ -z $sub || $COMP_CWORD -eq $((i + 1)) ]]; then
      mapfile -t COMPREPLY < <(compgen -W "$subcommands" -- "$cur")
    fi
    return
  fi
  case $prev in
    --texts) mapfile -t COMPREPLY < <(compgen -W "utf-8 latin1" -- "$cur"); return ;;
    --format)
      # The help names the values first: "jsonl (default): ...; trace: ...".
      local formats
      formats=$("$tool" "$sub" --help 2>/dev/null | sed -n 's/^  --format FORMAT *//p' | grep -o '[a-z]*\( (default)\)\?[:,]' | grep -o '^[a-z]*')
      mapfile -t COMPREPLY < <(compgen -W "$formats" -- "$cur")
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    local options
    options=$("$tool" "$sub" --help 2>/dev/null | sed -n 's/^  \(-[a-zA-Z],\)\{0,1\}\(--[a-z][a-z-]*\).*/\2/p')
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  else
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -F _qjt qjt
