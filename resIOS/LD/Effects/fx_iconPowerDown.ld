{
    "GD": "fx_iconPowerDown"
}
