{
    "GD": "ironballsmall"
}
