-- Effect: a falling missile's smoke puff; its air strike removes it at the impact.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
		{ __type__ = "ViewTransformCptGD" },
		{ __type__ = "DrawableCptGD" },
	},
}
