# Registers Tallyfold's identity package for the current user, with the install folder as
# its external location, or removes it again; the installer runs it after installing and
# before removing the files:
#   powershell.exe -NoProfile -NonInteractive -ExecutionPolicy Bypass -File tallyfold-package.ps1 register|unregister FOLDER
# The package (tallyfold.msix in FOLDER) names the command of tallyfold-shell.dll for
# Explorer's first-level menu. Without it the classic verbs still work, so the installer
# ignores a failure here: Windows before 10 version 2004, a certificate the machine does not
# trust, or no AppX deployment at all (Wine).
param(
    [Parameter(Mandatory = $true)][ValidateSet('register', 'unregister')][string]$Action,
    [Parameter(Mandatory = $true)][string]$Folder
)
$ErrorActionPreference = 'Stop'
$folder = [IO.Path]::GetFullPath($Folder)
$package = Join-Path $folder 'tallyfold.msix'

# The name and publisher from the package itself: only this publisher's package of this
# name is ever removed, never another's.
Add-Type -AssemblyName System.IO.Compression.FileSystem
$zip = [IO.Compression.ZipFile]::OpenRead($package)
try {
    $reader = New-Object IO.StreamReader($zip.GetEntry('AppxManifest.xml').Open())
    [xml]$manifest = $reader.ReadToEnd()
    $reader.Dispose()
} finally {
    $zip.Dispose()
}
$identity = $manifest.Package.Identity
$installed = @(Get-AppxPackage -Name $identity.Name |
    Where-Object { $_.Publisher -eq $identity.Publisher })

if ($Action -eq 'register') {
    Add-AppxPackage -Path $package -ExternalLocation $folder
} else {
    $installed | Remove-AppxPackage
}
