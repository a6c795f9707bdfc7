# fish completion for lockstep

set -l commands show set bump check export apply

complete -c lockstep -f
complete -c lockstep -n "not __fish_seen_subcommand_from $commands" -a show -d "Show each project's settings side by side"
complete -c lockstep -n "not __fish_seen_subcommand_from $commands" -a set -d 'Change settings and save them in one go'
complete -c lockstep -n "not __fish_seen_subcommand_from $commands" -a bump -d 'Raise the version'
complete -c lockstep -n "not __fish_seen_subcommand_from $commands" -a check -d 'Fail when the platforms disagree'
complete -c lockstep -n "not __fish_seen_subcommand_from $commands" -a export -d "Write the project's identity as a file"
complete -c lockstep -n "not __fish_seen_subcommand_from $commands" -a apply -d 'Set what an identity file states, in one go'
complete -c lockstep -n "not __fish_seen_subcommand_from $commands" -s V -l version -d 'Show the version of Lockstep'
complete -c lockstep -s h -l help -d 'Show the usage'
complete -c lockstep -l json -d 'Print the result as JSON'

# Project folders.
complete -c lockstep -n "__fish_seen_subcommand_from $commands" -a '(__fish_complete_directories)'

complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l name -d 'App name, every platform'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l android-name -d 'android:label only'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l ios-name -d 'CFBundleDisplayName only'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l name-in -d 'App name in one language or store listing (LOCALE=NAME)'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l id -d 'Application id, every platform that has one'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l flavor -d 'The options after it set that flavour'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l id-suffix -d 'After --flavor: its applicationIdSuffix'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l version-suffix -d 'After --flavor: its versionNameSuffix'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l android-id -d 'applicationId only'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l ios-id -d 'iOS PRODUCT_BUNDLE_IDENTIFIER only'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l macos-name -d 'macOS PRODUCT_NAME only'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l web-name -d 'Web manifest name only'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l windows-name -d 'Windows ProductName only'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l linux-name -d 'Linux window title only'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l macos-id -d 'macOS PRODUCT_BUNDLE_IDENTIFIER only'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l linux-id -d 'Linux APPLICATION_ID only'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l version-name -d 'Visible version in pubspec.yaml'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l build-number -d 'Build number in pubspec.yaml'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l android-version-name -d 'Gradle versionName'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l android-version-code -d 'Gradle versionCode'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l android-build-number -d 'Gradle versionCode'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l ios-version-name -d 'CFBundleShortVersionString'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l ios-version-number -d 'CFBundleVersion'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l ios-build-number -d 'CFBundleVersion'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l macos-version-name -d 'macOS CFBundleShortVersionString'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -l macos-build-number -d 'macOS CFBundleVersion'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -F -l icon -d 'Make every launcher icon from an image'
complete -c lockstep -n '__fish_seen_subcommand_from set' -l icon-from-settings -d 'Make every icon from the image and layers the icon settings name'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -F -l icon-foreground -d 'Adaptive icon foreground, a whole layer'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -F -l icon-background -d 'Adaptive icon background: #RRGGBB or an image'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -F -l icon-monochrome -d 'Android themed icon'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -F -l icon-dark -d 'iOS dark icon'
complete -c lockstep -n '__fish_seen_subcommand_from set' -r -F -l icon-tinted -d 'iOS tinted icon'
complete -c lockstep -n '__fish_seen_subcommand_from set bump apply' -l dry-run -d 'Print what would change and write nothing'

complete -c lockstep -n '__fish_seen_subcommand_from bump' -a 'major minor patch build' -d 'Part to raise'
complete -c lockstep -n '__fish_seen_subcommand_from bump' -x -l set-build -d 'Write this build number'
complete -c lockstep -n '__fish_seen_subcommand_from bump' -l release -d 'Drop the pre-release part'

complete -c lockstep -n '__fish_seen_subcommand_from export' -r -F -l output -d 'Write the identity file instead of printing it'
complete -c lockstep -n '__fish_seen_subcommand_from apply' -F -d 'Identity file'
complete -c lockstep -n '__fish_seen_subcommand_from check' -r -F -l against -d 'Compare with an identity file'
